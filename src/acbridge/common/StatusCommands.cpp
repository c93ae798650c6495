#include "acbridge/common/StatusCommands.hpp"

#include <nlohmann/json.hpp>

#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

Core::Status registerAsistentCineCommand(Host::Host& host, std::function<std::string()> amprentaInstantei) {
    Host::Code code = host.loop().registerCommand(
        "Quorvia", "AsistentCine", Host::CommandPolicy::CallingThread,
        [amprenta = std::move(amprentaInstantei)](std::string_view) -> Host::Answer<std::string> {
            nlohmann::json j = {{"ok", true}, {"data", {{"proces", amprenta ? amprenta() : std::string{}}}}};
            return j.dump();
        });
    if (code != Host::kOk) return std::unexpected(ErrorFromAcapi(code, "registerAsistentCineCommand"));
    return {};
}

Core::Status registerFilmCadreCommand(Host::Host& host, std::function<void()> filmCadreRaspuns) {
    Host::Code code = host.loop().registerCommand(
        "Quorvia", "FilmCadre", Host::CommandPolicy::MainThread,
        [step = std::move(filmCadreRaspuns)](std::string_view) -> Host::Answer<std::string> {
            if (step) step();
            return std::string(R"({"ok":true})");
        });
    if (code != Host::kOk) return std::unexpected(ErrorFromAcapi(code, "registerFilmCadreCommand"));
    return {};
}

}  // namespace QV::AcBridge
