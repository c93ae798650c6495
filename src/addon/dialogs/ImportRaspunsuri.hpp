#pragma once
// The import endpoints' replies as the import palette shows them: the source layers with their
// plan layers, a short report, and the texts of every failure for the user and for the assistant.
// Texts follow the interface language at each call; readers fall back to empty and zero.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/dialogs/ImportTexte.hpp"

namespace QV::AcBridge {

// What the texts use of an import report.
struct SumarImport {
    std::int64_t created = 0;
    std::int64_t skipped = 0;
    std::int64_t failed = 0;
    // Objects brought in that the plan already had.
    std::int64_t planAveaDeja = 0;
    std::int64_t randuriCazute = 0;
    std::string primulCazut;
    std::int64_t coloaneLipsa = 0;
    std::string primaColoanaLipsa;
    // How far from the plan, in km, the imported objects landed.
    std::int64_t departeKm = 0;
};

// A member holding an integer (signed or unsigned); 0 for anything else, a fraction included.
std::int64_t IntregDinJson(const nlohmann::json& value, std::string_view member);

// (source, targetLayer) of "mapping"."layers", in order.
std::vector<std::pair<std::string, std::string>> CitesteMaparea(const nlohmann::json& data);
// "inventory"."layers" of an "importInspect" reply, without "layer_styles", each with the target
// of the first mapping pair of its name.
std::vector<StratInventar> CitesteInventarul(const nlohmann::json& data);
// "report" of an "importRun" reply: totals and the warnings the texts use.
SumarImport CitesteRaportul(const nlohmann::json& data);

// The Teamwork text of a failed reply, else its message with the last name of its "where".
std::string DetaliuEroare(const nlohmann::json& reply);
// The user's text; empty for a cancel. For "E_NOTHING_IMPORTED" the detail's own message.
std::string MesajEroareImport(std::string_view code, std::string_view detaliu);
// The user's text, with the detail after it where the text does not explain the failure itself.
std::string MesajEroarePentruAsistent(std::string_view code, std::string_view detaliu);
std::string TextNuSaPututCiti(std::string_view code);

std::string TextRaportImport(const SumarImport& sumar);
std::string TextAdusSarite(std::int64_t created, std::int64_t skipped, std::int64_t failed);
std::string TextRandCazut(std::int64_t n, std::string_view sample);
std::string TextColoaneLipsa(std::int64_t n, std::string_view nume);
std::string TextDeparteDePlan(std::int64_t km);
std::string TextPlanAveaDeja(std::int64_t n);

}  // namespace QV::AcBridge
