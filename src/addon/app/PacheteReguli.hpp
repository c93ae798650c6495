#pragma once
// The application's callbacks that reach the installed rule packs: where they lie (the user's pack
// folder, then the one shipped beside the add-on), the pinned-id resolver that follows
// replacements, and the template-schema loader of the pinned pack.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "addon/features/FeatureService.hpp"

namespace QV::AcBridge {
class IAcHost;
}

namespace QV::Addon {

// Dosare::RadaciniPachete of the add-on path the host gives.
std::vector<std::filesystem::path> RadaciniPacheteGazda(const AcBridge::IAcHost& host);

// A stored pack id to the id of the installed pack that finally replaces it (the id itself when none).
std::function<std::string(const std::string&)> RezolvitorIdPachet(const AcBridge::IAcHost& host);

// The schema of "template.gpkg" of the pinned pack, resolved and verified anew on each call; the
// pins' error, the resolver's or the reader's is passed on.
Svc::FeatureService::SchemaProvider IncarcatorSchemaSablon(Svc::FeatureService::PinsProvider pins,
                                                           const AcBridge::IAcHost& host);

}  // namespace QV::Addon
