#pragma once
// The records a rule pack is made of, as the executors and the report read them: one rule of a
// rule file, the vocabularies by name, the pack's warnings and what the verifier is trusted with.
//
// The rule's parameter value is a JSON value of any type, so this header brings in nlohmann-json;
// it is included by the rules library and its executors only.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace QV::Rules {

// The plan a pack is made for; the manifest's "planType" text.
enum class PlanType : std::int32_t { PUG = 0, PUZ = 1, PUD = 2, PATJ = 3 };

// "PUG", "PUZ", "PUD", "PATJ"; the empty text for any other value.
std::string_view planTypeText(std::int32_t planType);

// One rule of a rule file. Every JSON key is optional; absent keys leave these defaults.
struct RuleRecord {
    std::string numar_regula;         // a JSON number is kept as the decimal text of its integer part
    std::int32_t tip_regula_id = 0;   // selects the executor
    std::int32_t tip_alerta_id = 2;   // 1: a failure blocks; 2 (anything else in the file): a warning
    nlohmann::json valoare_regula;    // copied as it stands; null when absent
    std::string formula_regula;
    std::string descriere;
    std::string definitie_tehnica;
    std::string pass_alerta;
    std::string fail_alerta;
    std::string error_alerta;
    std::string mesaj_modificare;
    std::string eroare_modificare;
};

// One entry of a code list; `definitie` (the code) is never empty.
struct VocabEntry {
    std::string definitie;
    std::string definite_lung;          // the long wording; empty when the file has none
    std::string definitie_alternativa;  // empty when the file has none
};

// The entries of one vocabulary file, in file order, duplicates kept.
using Vocabulary = std::vector<VocabEntry>;
// Vocabularies by file stem ("tipzona", "siruta" …).
using Vocabularies = std::map<std::string, Vocabulary, std::less<>>;

// A warning attached to a loaded pack: "packShadowed" {"id","ignored","kept"} or "engineCompat"
// {"engine","range"}.
struct PackWarning {
    std::string code;
    nlohmann::json params = nlohmann::json::object();
};

// What the loader hands the verifier.
struct VerifyOptions {
    std::int32_t requireSignature = 0;     // 1: an unsigned pack fails; anything else lets it pass
    std::array<std::uint8_t, 32> trustedKey{};  // Ed25519 public key
};

// The same record under the name the regulation-library loader uses for it.
using SignatureTrust = VerifyOptions;

// The rule types of the deliverable's ZIP archive (1 to 15 and 50): filed as the pack's ZIP rules
// and run only by the export check.
bool isZipRuleType(std::int32_t tipRegulaId) noexcept;

}  // namespace QV::Rules
