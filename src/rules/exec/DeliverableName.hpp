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
