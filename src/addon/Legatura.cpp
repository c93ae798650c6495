#include "addon/Legatura.hpp"

#include "addon/AddOnDelegate.hpp"
#include "addon/Gazda.hpp"
#include "addon/Intrare.hpp"
#include "addon/app/AddOnDelegateImpl.hpp"
#include "api/Codes.hpp"

namespace QV::Addon {

namespace {

std::int32_t checkEnvironment(QvAddOnEnvironment* environment) {
    return Gazda() ? CheckEnvironment(environment) : Host::Abi::kDoNotLoad;
}
std::int32_t registerInterface() { return Gazda() ? RegisterInterface() : Host::kErrGeneral; }
std::int32_t initialize() { return Gazda() ? Initialize() : Host::kErrGeneral; }
std::int32_t freeData() { return Gazda() ? FreeData() : Host::kErrGeneral; }

}  // namespace

void CompleteazaExporturi(QvAddOnExports* exports) {
    if (!exports) return;
    *exports = QvAddOnExports{Host::Abi::kApiVersion, &checkEnvironment, &registerInterface, &initialize, &freeData,
                              Host::Abi::kRecordEnd};
}

void PrimesteGazda(Host::Host* gazda) {
    SeteazaFabricaDelegat(&CreateAddOnDelegate);
    SeteazaGazda(gazda);
}

}  // namespace QV::Addon
