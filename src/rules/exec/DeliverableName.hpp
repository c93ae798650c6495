#pragma once
// The name of the deliverable GeoPackage, JUD_UAT_SIRUTA_DOC[_DATA], read back into its parts,
// and the form in which unit names are compared (case, diacritics and separators folded).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Rules::Exec::Data {

struct DeliverableName {
    std::string countyPrefix;          // the first token, as written
    std::vector<std::string> uatWords;  // the tokens between the prefix and the SIRUTA token
    std::string siruta;                 // one to six digits, as written
    std::string documentType;           // PUG, PUZ, PUD, PATJ or PMUD, upper-cased
};

// Nothing when the name has fewer than four '_'-separated tokens, no document type after its
// first token, no SIRUTA token left of the type, or no UAT word.
std::optional<DeliverableName> parseDeliverableName(std::string_view name);

// Lower-case ASCII; Latin letters U+00C0–U+017F with a canonical decomposition and Ș ș Ț ț fold
// to their base letter; combining marks dropped; '_', '-', no-break space and controls \t–\r
// become blanks; blanks trimmed and runs of blanks reduced to one. Lenient about bad UTF-8.
std::string foldUatName(std::string_view text);

}  // namespace QV::Rules::Exec::Data

#include "rules/RuleExecutor.hpp"

namespace QV::Rules::Exec::Data {

// Rule 32's check of the deliverable's file name (kit packs from 3.0.3): formed from the plan
// outline's single feature, read back and held against the pins and the SIRUTA tables. Nothing
// when the name is right; otherwise the outcome that becomes rule 32's.
MaybeOutcome checkDeliverableName(const RuleRecord& rule, const RunContext& context);

}  // namespace QV::Rules::Exec::Data
