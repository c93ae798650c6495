#pragma once
// One row of the plan's local urban regulation (layer "RegulamentLocalUrbanism") or of its
// detailed regulation ("RegulamentLocalUrbanismDetaliat"): the rules for one zone code. Rows
// have no geometry; each is kept in the host project as one named add-on object whose content is
// the row's CBOR map, and mirrored into the working store as a feature.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "core/Uuid.hpp"

namespace QV::Store {

struct RegulationRow {
    Core::Uuid featureUuid;  // the feature that mirrors the row
    std::string cod;         // the zone code; names the row's object
    bool detailed = false;   // false: local regulation; true: detailed regulation
    std::int32_t pot = 0;    // land occupation percentage
    double cut = 0.0;        // land use coefficient
    Core::Model::AttributeMap attrs;

    // Gives the type name of a zone code, or nothing when it knows none.
    using TypeNameFn = std::function<std::optional<std::string>(std::string_view code)>;

    // Seven pairs: "attrs" (compact JSON text), "cod", "cut", "detailed", "featureUuid", "pot"
    // (the signed value widened to 64 bits and written as unsigned), "v" 1. Throws only the JSON
    // library's type_error for attribute text that is not valid UTF-8.
    static std::vector<std::uint8_t> toCbor(const RegulationRow& row);
    // Reader errors unchanged; "featureUuid" of other than 16 bytes is code 7
    // "featureUuid must be 16 bytes", context "RegulationRow::fromCbor".
    static Core::Result<RegulationRow> fromCbor(std::span<const std::uint8_t> bytes);
    // "Quorvia.RLU.<cod>" or, for a detailed row, "Quorvia.RLUD.<cod>".
    static std::string objectId(const RegulationRow& row);
    // Completes "Tip_ZF_ZRS", "Tip_zona" and "Desc_ZF_ZRS" where they hold no non-empty text;
    // values that are set are never changed. `typeName` may be empty.
    static void fillTypeAttributes(Core::Model::AttributeMap& attrs, std::string_view code, const TypeNameFn& typeName);

    friend bool operator==(const RegulationRow&, const RegulationRow&) = default;
};

}  // namespace QV::Store
