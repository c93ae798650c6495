#include "export/PdfSlots.hpp"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "export/RomanianFold.hpp"

namespace QV::Core::Zip {

namespace {
constexpr const char* kSlotsWhere = "PdfSlotManager";
}

Result<std::vector<PdfSlotManager::Slot>> PdfSlotManager::slotsFromRule50(const nlohmann::json& tree) {
    if (!tree.is_object())
        return fail(ErrorCode::Parse, "rule-50 tree is not an object \u2014 cannot derive slots", kSlotsWhere);
    std::vector<Slot> slots;
    try {
        for (const auto& [key, value] : tree.items()) {
            std::size_t digits = 0;
            bool zero = true;
            while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') zero = zero && key[digits++] == '0';
            if (digits > 0 && zero) continue;
            if (value.is_array() && !value.empty()) {
                for (const auto& element : value) {
                    if (element.is_string()) {
                        slots.push_back({key, element.get<std::string>(), true, std::nullopt});
                    } else if (element.is_object()) {
                        slots.push_back({key, element.value("name", std::string()), element.value("required", true),
                                         std::nullopt});
                    }
                }
            } else {
                slots.push_back({key, {}, true, std::nullopt});
            }
        }
    } catch (const nlohmann::json::exception& e) {
        return fail(ErrorCode::Parse, e.what(), kSlotsWhere);
    }
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
        if (a.folder != b.folder) return a.folder < b.folder;
        return a.name < b.name;
    });
    return slots;
}

std::optional<std::size_t> PdfSlotManager::findSlot(const std::vector<Slot>& slots, std::string_view folder) {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].folder == folder) return i;
    return std::nullopt;
}

Status PdfSlotManager::assign(std::vector<Slot>& slots, std::size_t position, const std::filesystem::path& path) {
    if (position >= slots.size())
        return fail(ErrorCode::State,
                    "slot index " + std::to_string(position) + " out of range (" + std::to_string(slots.size()) +
                        " slots)",
                    kSlotsWhere);
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(ErrorCode::Io, "cannot open PDF for slot assignment: " + path.string(), kSlotsWhere);
    std::uint8_t head[8] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!isPdf(std::span<const std::uint8_t>(head, static_cast<std::size_t>(in.gcount()))))
        return fail(ErrorCode::Io, "file is not a PDF (missing %PDF magic): " + path.string(), kSlotsWhere);
    slots[position].assigned = path;
    return {};
}

bool PdfSlotManager::isPdf(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == '%' && bytes[1] == 'P' && bytes[2] == 'D' && bytes[3] == 'F';
}

std::string PdfSlotManager::fileName(std::string_view prefix, std::int32_t number, std::string_view category,
                                     std::string_view title) {
    const std::int32_t n = std::clamp(number, 1, 30);
    const char letter = category.size() == 1 && (category[0] == 'C' || category[0] == 'c') ? 'C' : 'L';
    return std::string(prefix) + std::to_string(n) + "_Aviz_" + letter + "_" + slugTitle(title) + ".pdf";
}

std::string PdfSlotManager::slugTitle(std::string_view title) {
    std::string out;
    std::size_t i = 0;
    while (i < title.size()) {
        const auto b = static_cast<unsigned char>(title[i]);
        if (b >= 0x80) {
            // One character of UTF-8: a Romanian letter folds to its base letter ("Ștefan" keeps
            // its S), any other character becomes one '_'.
            std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            length = std::min(length, title.size() - i);
            const char folded = length == 2 ? Export::foldRomanianLetter(b, static_cast<unsigned char>(title[i + 1])) : 0;
            out += folded != 0 ? folded : '_';
            i += length;
            continue;
        }
        const char c = static_cast<char>(b);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        out += letter || digit || c == '-' || c == '.' ? c : '_';
        ++i;
    }
    if (out.find_first_not_of("._-") == std::string::npos) return "document";
    return out;
}

}  // namespace QV::Core::Zip
