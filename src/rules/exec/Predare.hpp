#pragma once
// The deliverable's base name from the attributes of the plan's "PlanSpatial" feature and the
// pack's SIRUTA vocabulary: JUD_UAT_SIRUTA_DOC_DATA, as the export names its files and as rule 32
// checks it. Reads only.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"
#include "rules/RuleRecord.hpp"

namespace QV::Rules::Predare {

// "SIRUTA", "UAT", "Data_aprob" and "Judet" (non-text members read as empty); the unit's official
// name from "siruta_uat" replaces "UAT" when the code (blanks and tabs trimmed) is listed there
// with a name. The date's or the name builder's error otherwise.
Core::Result<std::string> NumeleLivrabilului(const nlohmann::json& attributes, std::int32_t planType,
                                             const Vocabularies* vocabularies);

// The `definite_lung` of the first "siruta_uat" entry whose code equals `siruta` byte for byte;
// empty when there is none.
std::string UatDupaSiruta(const Vocabularies& vocabularies, std::string_view siruta);

}  // namespace QV::Rules::Predare
