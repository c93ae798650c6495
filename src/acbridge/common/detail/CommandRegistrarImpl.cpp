#include "acbridge/common/detail/CommandRegistrarImpl.hpp"

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "acbridge/common/FloorPlanScope.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

constexpr const char* kNamespace = "Quorvia";

bool isAsciiAlnum(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

// Adapts a JSON handler to the host's command interface: bad parameters become {}, exceptions
// become an "E_INTERNAL" answer, and the model commands run with the floor plan current.
class JsonAddOnCommand {
public:
    JsonAddOnCommand(Host::Host& host, std::string name, JsonCommandHandler handler,
                     const ModelCommandPredicate& comandaPeModel)
        : host_(host), name_(std::move(name)), handler_(std::move(handler)) {
        if (name_ == "ZoneSelection") needsFloorPlan_ = false;
        else if (name_ == "AsistentAplica" || name_ == "AsistentRezerva") needsFloorPlan_ = true;
        else needsFloorPlan_ = comandaPeModel && comandaPeModel(name_);
    }

    Host::Answer<std::string> execute(std::string_view parametersJson) const {
        nlohmann::json input = nlohmann::json::object();
        auto parsed = nlohmann::json::parse(parametersJson.begin(), parametersJson.end(), nullptr, false, false);
        if (!parsed.is_discarded() && parsed.is_object()) input = std::move(parsed);

        std::string answer;
        {
            std::optional<FloorPlanScope> scope;
            if (needsFloorPlan_) {
                scope.emplace(host_);
                scope->arm();
            }
            try {
                answer = handler_(input).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            } catch (const std::exception& e) {
                answer = internalError(e.what());
            } catch (...) {
                answer = internalError("unknown error");
            }
            if (scope) scope->end();
        }

        // The host's value type holds only objects at the top level: anything else is refused.
        auto back = nlohmann::json::parse(answer, nullptr, false, false);
        if (back.is_discarded() || !back.is_object()) {
            nlohmann::json fixed = {{"ok", false}, {"error", "response JSON -> ObjectState conversion failed"}};
            return fixed.dump();
        }
        return answer;
    }

private:
    static std::string internalError(std::string_view message) {
        nlohmann::json j = {{"ok", false}, {"error", {{"code", "E_INTERNAL"}, {"message", message}}}};
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    Host::Host& host_;
    std::string name_;
    JsonCommandHandler handler_;
    bool needsFloorPlan_ = false;
};

}  // namespace

Core::Status CommandRegistrarImpl::registerJsonCommand(std::string name, JsonCommandHandler handler) {
    const std::string context = "CommandRegistrarImpl::registerJsonCommand(" + name + ")";
    if (!isAsciiAlnum(name)) {
        return Core::fail(Core::ErrorCode::Invalid,
                          "command name \"" + name + "\" is not only ASCII letters and digits: Archicad refuses it",
                          context);
    }
    auto command = std::make_shared<const JsonAddOnCommand>(host_, name, std::move(handler), comandaPeModel_);
    Host::Code code = host_.loop().registerCommand(
        kNamespace, name, Host::CommandPolicy::MainThread,
        [command](std::string_view parameters) { return command->execute(parameters); });
    if (code != Host::kOk) return std::unexpected(ErrorFromAcapi(code, context));
    return {};
}

}  // namespace QV::AcBridge::detail
