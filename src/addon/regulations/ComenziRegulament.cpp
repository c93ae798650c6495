#include "addon/regulations/ComenziRegulament.hpp"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/CommandRegistrar.hpp"
#include "addon/features/ProjectFollowUp.hpp"
#include "addon/features/RegulationService.hpp"
#include "addon/ui/Replies.hpp"

namespace QV::Addon::Svc {

namespace {

nlohmann::json readFailedReply(std::string_view message, nlohmann::json data) {
    nlohmann::json reply = Ui::errorReply("E_READ_FAILED", message);
    reply["data"] = std::move(data);
    return reply;
}

// "the regulation object "Quorvia.RLU.X" does not decode: <reason>", one clause per object.
std::string skippedMessage(const std::vector<RandSarit>& skipped) {
    std::string text;
    for (const auto& s : skipped) {
        if (!text.empty()) text += "; ";
        text += "the regulation object \"" + s.obiect + "\" does not decode: " + s.mesaj;
    }
    return text;
}

}  // namespace

Core::Status RegisterReadRegulation(AcBridge::ICommandRegistrar& registrar, RegulationService& regulation,
                                    ProjectService& project) {
    return registrar.registerJsonCommand("ReadRegulation", [&regulation, &project](const nlohmann::json&) {
        nlohmann::json data = ProjectIdentityJson(project);
        auto rlu = regulation.readRows(RegulationService::kRluPrefix);
        if (!rlu) return readFailedReply(rlu.error().message, std::move(data));
        auto rlud = regulation.readRows(RegulationService::kRludPrefix);
        if (!rlud) return readFailedReply(rlud.error().message, std::move(data));
        data["rlu"] = RegulationService::rowsJson(rlu->randuri);
        data["rlud"] = RegulationService::rowsJson(rlud->randuri);
        std::vector<RandSarit> skipped = std::move(rlu->sarite);
        skipped.insert(skipped.end(), rlud->sarite.begin(), rlud->sarite.end());
        if (!skipped.empty()) return readFailedReply(skippedMessage(skipped), std::move(data));
        return Ui::okReply(std::move(data));
    });
}

}  // namespace QV::Addon::Svc
