#pragma once
// Supplementary regulation zones (ZRS) mark protection and safety distances around pipelines,
// roads, railways, power lines and water courses. Their normative widths are data: a document
// shipped inside the add-on lists the presets with their legal basis and, for most, a warning the
// interface shows beside them (the values are indicative; the planner stays responsible).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>  // the full JSON header stays in .cpp files

namespace QV::Zone {

struct PresetZrs {
    std::string id;
    std::string eticheta;
    std::string codZRS;
    double latimeTotalaM = 0;  // total width, symmetric about the axis
    std::string temei;
    std::string badge;  // may be empty
    std::string eticheta_en;
    std::string temei_en;
    std::string badge_en;
};

struct DocumentPresetariZrs {
    std::string tipZonaRLU;      // zone-kind text of the regulation record of a ZRS zone
    std::string dataVerificare;  // "YYYY-MM-DD": when the values were last checked
    std::vector<PresetZrs> presets;
};

// eticheta and temei are the preset's Romanian texts, empty without a preset.
struct CerereZrs {
    std::string code;
    double widthMeters = 0;  // total width
    std::string eticheta;
    std::string temei;
    bool fromPreset = false;
};

enum class StarePreset : std::uint8_t {
    PresetGasit = 0,
    PresetNecunoscut = 1,  // the named preset is not in the document
    LatimeLipsa = 2,       // no preset and no width above 0
    CodLipsa = 3,          // no preset, a width, but no ZRS code
};

// Parses the shipped document; a document that does not parse gives no presets. Presets without
// an id, a code or a positive width are left out.
DocumentPresetariZrs IncarcaPresetariZrs();
// The document, parsed once on first use and kept for the life of the process.
const DocumentPresetariZrs& PresetariZrs();

// Reads a request {"preset", "zrsCode", "widthMeters"}: a named preset (its width unless a
// positive width is given), or an explicit code and width. The outcome goes to `stare` when given.
std::optional<CerereZrs> PresetDinJson(const nlohmann::json& cerere, const DocumentPresetariZrs& document,
                                       StarePreset* stare = nullptr);
// The member's text trimmed of blanks, tabs, CR and LF; empty unless it is a string member.
std::string TextMembru(const nlohmann::json& valoare, std::string_view cheie);
// The template columns a ZRS corridor (fromArea false) or band (fromArea true) is pre-filled with.
nlohmann::json AtributeZrs(const CerereZrs& cerere, bool fromArea, const DocumentPresetariZrs& document);
// Whole values below 1e15 as plain integers ("22", "-3"); others as JSON prints them ("18.5").
std::string NumarText(double valoare);

}  // namespace QV::Zone
