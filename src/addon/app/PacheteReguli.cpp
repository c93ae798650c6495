#include "addon/app/PacheteReguli.hpp"

#include "acbridge/common/IAcHost.hpp"
#include "acbridge/common/WideText.hpp"
#include "core/Dosare.hpp"
#include "rules/PackResolver.hpp"
#include "store/SchemaFromGpkg.hpp"

namespace QV::Addon {

std::vector<std::filesystem::path> RadaciniPacheteGazda(const AcBridge::IAcHost& host) {
    const std::wstring modul = host.addOnPath();
    return Dosare::RadaciniPachete(modul.empty() ? std::filesystem::path()
                                                 : std::filesystem::path(AcBridge::Utf8DinWide(modul)));
}

std::function<std::string(const std::string&)> RezolvitorIdPachet(const AcBridge::IAcHost& host) {
    return [&host](const std::string& id) { return Rules::PackResolver::replacementFor(RadaciniPacheteGazda(host), id); };
}

Svc::FeatureService::SchemaProvider IncarcatorSchemaSablon(Svc::FeatureService::PinsProvider pins,
                                                           const AcBridge::IAcHost& host) {
    return [pins = std::move(pins), &host]() -> Core::Result<Core::Model::SchemaModel> {
        if (!pins)
            return Core::fail(Core::ErrorCode::NotFound, "no rule-pack pinned for this project",
                              "FeatureService::schemaProvider");
        auto loaded = pins();
        if (!loaded) return Core::fail(std::move(loaded.error()));
        auto pack = Rules::PackResolver::resolve(RadaciniPacheteGazda(host), loaded->rulepackId);
        if (!pack) return Core::fail(std::move(pack.error()));
        return Core::Model::schemaFromGpkg((*pack)->packDir() / "template.gpkg");
    };
}

}  // namespace QV::Addon
