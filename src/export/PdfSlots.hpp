#pragma once
// The deliverable's PDF slots: one per document a folder of the tree must hold (the tree has the
// form of rule 50 of the rule packs: folder name to its list of documents), which attached files
// fill them, and the names documents enter the archive under.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"

namespace QV::Core::Zip {

class PdfSlotManager {
public:
    struct Slot {
        std::string folder;
        std::string name;  // empty when the tree names no document
        bool required = true;
        std::optional<std::filesystem::path> assigned;
    };

    // Sorted by folder, then name, byte-wise. Folders whose leading digits read 0 hold data sets and
    // give no slot. Code 7 "rule-50 tree is not an object — cannot derive slots", context
    // "PdfSlotManager", when the tree is no object.
    static Result<std::vector<Slot>> slotsFromRule50(const nlohmann::json& tree);
    // The first slot whose folder equals `folder` exactly.
    static std::optional<std::size_t> findSlot(const std::vector<Slot>& slots, std::string_view folder);
    // Checks that the file begins with "%PDF" and makes it the slot's file; a failure leaves the
    // slot as it was. Context "PdfSlotManager".
    static Status assign(std::vector<Slot>& slots, std::size_t position, const std::filesystem::path& path);
    static bool isPdf(std::span<const std::uint8_t> bytes);
    // "<prefix><n>_Aviz_<L|C>_<slug>.pdf": the prefix is the deliverable's permit prefix for the
    // plan type (Deliverable::prefixAvize: "7_" for PATJ, "4_" otherwise), n clamped to 1…30, C
    // only for a category of exactly "C" or "c".
    static std::string fileName(std::string_view prefix, std::int32_t number, std::string_view category,
                                std::string_view title);
    // ASCII letters, digits, '-', '.', '_' kept; ă â î ș ş ț ţ (and capitals) folded to their base
    // letters as the archive's own name folds them; every other character (white space, '/', ':',
    // any other non-ASCII character) becomes one '_'; "document" when nothing but '.', '_' and '-'
    // is left.
    static std::string slugTitle(std::string_view title);
};

}  // namespace QV::Core::Zip
