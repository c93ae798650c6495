// The two symbols the host looks up in the add-on library; everything else stays hidden.

#include "addon/Legatura.hpp"

#define QV_ADDON_EXPORT extern "C" __attribute__((visibility("default")))

QV_ADDON_EXPORT void GetExportedFuncAddrs(QvAddOnExports* exports) { QV::Addon::CompleteazaExporturi(exports); }

QV_ADDON_EXPORT void SetImportedFuncAddrs(QV::Host::Host* host) { QV::Addon::PrimesteGazda(host); }
