#pragma once
// The small modal dialog in which the planner types the date of the council decision that approved
// the plan: shown as "DD.MM.YYYY", typed in any form the date reader accepts, answered as
// "YYYY-MM-DD".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace QV::AcBridge {

class DataAprobariiDialog {
public:
    enum Item : std::int32_t { kCe = 1, kUnde, kData, kIndiciu, kRenunta, kPune };
    static constexpr std::int32_t kLatime = 400;
    static constexpr std::int32_t kInaltime = 132;
    static constexpr const char* kIndiciuText = "Nu e o dată de forma 29.04.2024.";

    // The explanation split at its first ". ": the first part keeps its full stop, the second
    // starts after the blank; without ". " the whole text is the first part.
    static std::pair<std::string, std::string> ImparteExplicatia(std::string_view text);

    // Builds the dialog around the stored date ("YYYY-MM-DD" or empty), runs it modally and
    // answers the typed date in its stored form; nothing when the user cancels.
    static std::optional<std::string> Arata(const std::string& dataStocata);
};

}  // namespace QV::AcBridge
