// The compliance anchor's routes and the coverage routes: the kept coverage analysis and its
// repairs, answered as for a missing service while the application has wired none.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "addon/coverage/AcoperireService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "addon/ui/detail/Parametri.hpp"
#include "core/Siruta.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsBridgeRouter::handleGetComplianceAnchor(const json&) {
    auto anchor = in_.project.loadComplianceAnchor();
    if (!anchor) return errorReply("E_READ_FAILED", anchor.error().message);
    json data = json{{"functiunePropusa", ""}, {"codZf", ""}, {"siruta", ""}};
    if (*anchor) {
        data["functiunePropusa"] = (*anchor)->functiunePropusa;
        data["codZf"] = (*anchor)->codZf;
        data["siruta"] = (*anchor)->siruta;
    }
    return okReply(std::move(data));
}

json JsBridgeRouter::handleSetComplianceAnchor(const json& request) {
    Core::Model::ComplianceAnchor anchor;
    anchor.functiunePropusa = detail::stringParam(request, "functiunePropusa");
    anchor.codZf = detail::stringParam(request, "codZf");
    anchor.siruta = detail::stringParam(request, "siruta");
    if (!anchor.siruta.empty() && !Core::EsteCodSiruta(anchor.siruta))
        return errorReply("E_INVALID", Core::MesajSirutaGresita(anchor.siruta));
    if (auto s = in_.project.saveComplianceAnchor(anchor); !s) return errorReply("E_WRITE_FAILED", s.error().message);
    return okReply(json{{"saved", true}});
}

json JsBridgeRouter::handleGetAcoperire(const json&) {
    if (!in_.acoperire) return okReply(json{{"areAcoperire", false}});
    json data = in_.acoperire->acoperire();
    std::optional<std::uint64_t> rulare;
    if (const Svc::Tier1Summary* ultima = in_.validation.lastResult()) rulare = ultima->changeCursor;
    data["asteapta"] = in_.acoperire->asteapta(rulare);
    // At most once per run: the analysis comes with the next background run.
    if (in_.acoperire->cereVerificare(rulare)) in_.validation.noteChange();
    return okReply(std::move(data));
}

json JsBridgeRouter::handleReparaAcoperirea(const json& request) {
    if (!in_.acoperire) return errorReply("E_NOT_READY", "coverage service not wired");
    const std::string comanda = detail::stringParam(request, "comanda");
    const json* cursor = detail::member(request, "cursor");
    // A real, even a whole one, is not a cursor.
    const bool cursorBun = cursor && (cursor->is_number_unsigned() ||
                                      (cursor->is_number_integer() && cursor->get<std::int64_t>() >= 0));
    if (comanda.empty() || !cursorBun)
        return errorReply("E_INVALID", "reparaAcoperirea: comanda and a non-negative cursor are required");
    // Pending model changes reach the store before the repair compares it with the analysis.
    in_.sync.setForceFlush();
    if (auto f = in_.sync.flushNow(); !f) return teamworkOrErrorReply("E_REPARATIE", f.error());
    auto r = in_.acoperire->repara(comanda, cursor->get<std::uint64_t>(), in_.geometryOps);
    if (!r) {
        if (r.error().codeNumber() == 12) return errorReplyFrom("E_REPARATIE_NESUPORTATA", r.error());
        return teamworkOrErrorReply("E_REPARATIE", r.error());
    }
    if (r->veche) return errorReply("E_ACOPERIRE_VECHE", "the plan changed since the analysis the guide saw");
    if (r->refuz) {
        json reply = errorReply("E_REPARATIE_REFUZATA", r->refuz->text);
        reply["error"]["motiv"] = Svc::AcoperireService::refusalName(static_cast<std::uint32_t>(r->refuz->motiv));
        return reply;
    }
    if (r->zone > 0) {
        in_.sync.setForceFlush();
        (void)in_.sync.flushNow();
    }
    return okReply(json{{"zone", r->zone}});
}

}  // namespace QV::Addon::Ui
