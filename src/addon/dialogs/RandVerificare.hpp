#pragma once
// One row of a validation answer as the native palettes read it, and what they say about it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

struct RandVerificare {
    std::string plan;
    std::string nr;
    // The layer, possibly followed by "-…" or ",…" detail.
    std::string strat;
    std::string status;
    std::string alerta;
    std::string mesaj;
    std::string verifica;
    std::vector<std::string> featureUuids;
};

// What a failed zone check says: a predicate written after a count of items, and a whole sentence
// for a row that names no features.
struct ProblemaZonelor {
    std::string predicat;
    std::string propozitie;
};

// Reads one row object; absent or ill-typed members stay empty, non-string uuids are skipped.
RandVerificare CitesteStareaVerificarii(const nlohmann::json& rand);

// The row's layer: `strat` up to its first '-' or ',' when it names one; else the word right
// before the first ':' of `verifica` that a whole UUID follows; else empty.
std::string TextPanaLaSeparator(const RandVerificare& rand);

// A plain sentence for the plan-level checks and for failed zone checks. The sentences come with
// zone identification; until then no row has one.
std::optional<std::string> DescrieProblemelePlanului(const RandVerificare& rand);
std::optional<ProblemaZonelor> DescrieProblemeleZonelor(const RandVerificare& rand, std::string_view extra);

// Trailing blanks dropped and a '.' added when the text does not end with one; empty stays empty.
std::string CuPunct(std::string_view text);

}  // namespace QV::AcBridge
