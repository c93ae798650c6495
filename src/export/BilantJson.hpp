#pragma once
// The territorial balance as the palettes read it: one JSON object with the rounded table, the
// coverage findings and the zone counts (keys in byte order, as the JSON library keeps them).

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "export/Bilant.hpp"

namespace QV::Core::Export::Bilant {

// "cod", "denumire", "existent", "existentProcent", "propus", "propusProcent", "diferenta".
nlohmann::json randJson(const RandTabel& rand);
// "acoperire", "randuri", "taiatLaIntravilan", "tipPlan", "total", "unitate", "zoneExistente",
// "zonePropuse".
nlohmann::json raspunsJson(const Masuratori& masuratori, int unitate, std::string_view tipPlan);
// The answer for the zones and limits of a store snapshot; the first layer that cannot be read
// is the error.
Result<nlohmann::json> raspunsDinMagazie(const Store::ReadSnapshot& snapshot, std::string_view tipPlan);

}  // namespace QV::Core::Export::Bilant
