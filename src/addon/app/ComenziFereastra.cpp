#include "addon/app/ComenziFereastra.hpp"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/CommandRegistrar.hpp"
#include "addon/AsistentHooks.hpp"
#include "addon/HostServices.hpp"
#include "addon/net/UnelteUrcare.hpp"
#include "addon/ui/Replies.hpp"

namespace QV::Addon {

namespace {

using nlohmann::json;

template <class Hook>
AcBridge::JsonCommandHandler comanda(Hook* hook, json (Hook::*operatie)(const json&), const char* candLipseste) {
    return [hook, operatie, candLipseste](const json& parametri) -> json {
        if (!hook) return Ui::errorReply("E_UNAVAILABLE", candLipseste);
        return (hook->*operatie)(parametri);
    };
}

AcBridge::JsonCommandHandler comandaUrcare(UrcareCurenta urcare,
                                           json (*corp)(Svc::IUrcareGhid*, const json&)) {
    return [urcare = std::move(urcare), corp](const json& parametri) -> json {
        return corp(urcare ? urcare() : nullptr, parametri);
    };
}

constexpr const char* kSemnare = "paleta Semnare nu e in acest build";
constexpr const char* kRandare = "paleta Randare nu e in acest build";

}  // namespace

Core::Status InregistreazaComenziFereastra(AcBridge::ICommandRegistrar& registrar,
                                           const AcBridge::HostServices& s, UrcareCurenta urcare) {
    using namespace AcBridge;
    const std::pair<const char*, JsonCommandHandler> comenzi[] = {
        {"SemnareStare", comanda(s.semnareAsistent, &ISemnareAsistent::citesteStarea, kSemnare)},
        {"SemnareTrimite", comanda(s.semnareAsistent, &ISemnareAsistent::trimite, kSemnare)},
        {"SemnareLoc", comanda(s.semnareAsistent, &ISemnareAsistent::puneLoculSemnaturii, kSemnare)},
        {"FilmPorneste", comanda(s.filmAsistent, &IFilmAsistent::porneste, kRandare)},
        {"ParcelaAdu",
         comanda(s.parcelaAsistent, &IParcelaAsistent::porneste, "fereastra Adu parcela nu e in acest build")},
        {"RandarePorneste", comanda(s.randareAsistent, &IRandareAsistent::porneste, kRandare)},
        {"PredarePachet", comanda(s.predareAsistent, &IPredareAsistent::executa,
                                  "fereastra Pachetul de predare nu e in acest build")},
        {"ImportFisier",
         comanda(s.importAsistent, &IImportAsistent::executa, "fereastra Import fisier nu e in acest build")},
        {"TraseuVehicul",
         comanda(s.traseuAsistent, &ITraseuAsistent::Executa, "paleta Traseu vehicul nu e in acest build")},
        {"UrcareNimbaraStare", comandaUrcare(urcare, &Svc::UnealtaLucrari)},
        {"UrcareNimbara", comandaUrcare(urcare, &Svc::UnealtaUrcare)},
    };
    for (const auto& [nume, handler] : comenzi) {
        if (auto r = registrar.registerJsonCommand(nume, handler); !r) return r;
    }
    return {};
}

}  // namespace QV::Addon
