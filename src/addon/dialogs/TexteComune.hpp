#pragma once
// Texts the native dialogs share: the interface language's half of a bilingual pair, trimmed
// typed text, the assistant's error envelope, layer names and nouns, and stored dates shown as the
// user reads them. Pure functions; none fails.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

// Romanian first, English second; normally two literals.
struct Bilingv {
    const char* ro;
    const char* en;
};

// The singular and plural with which a count of a layer's items is written.
struct PerecheSubstantiv {
    std::string_view singular;
    std::string_view plural;
};

// `prefix` followed by the English text when the interface language is English, else by the
// Romanian one; the language is read at each call.
std::string TextBilingv(std::string_view prefix, const Bilingv& text);

// {"ok": false, "error": {"code": code, "message": message}}: what an assistant hook answers when
// it refuses or fails, the same envelope as a failed endpoint reply.
nlohmann::json EroareJson(std::string_view code, std::string_view message);

// Blanks, tabs, carriage returns and line feeds dropped at both ends; other white space stays.
std::string TaieSpatiile(std::string_view text);

// The two regulation layers, "RegulamentLocalUrbanism" and "RegulamentLocalUrbanismDetaliat".
bool EsteStratRegulament(std::string_view strat);

// The nouns of a layer's items ("zonă" / "zone" …); "element" / "elemente" for any other name,
// letter case included.
PerecheSubstantiv EticheteStrat(std::string_view strat);

// A count with a layer's nouns: "1 zonă", "20 de zone".
std::string CuNumar(std::uint64_t n, const PerecheSubstantiv& substantiv);

// A stored "YYYY-MM-DD" (exactly ten characters, "-" fifth, a real date) shown as "DD.MM.YYYY";
// anything else, a date already in the shown form included, gives an empty text.
std::string CitesteDataAprobarii(std::string_view stocata);

}  // namespace QV::AcBridge
