#pragma once
// The modal dialog in which the planner confirms a hand-over although the current validation has
// blockers: it says how many things stop the hand-over and asks for the reason and the author of
// the derogation, which travel with the export request.

#include <cstdint>
#include <optional>
#include <string>

#include "addon/dialogs/Derogare.hpp"

namespace QV::AcBridge {

class DerogareDialog {
public:
    enum Item : std::int32_t {
        kCe = 1, kUnde1, kUnde2, kEtichetaMotiv, kMotiv, kEtichetaAutor, kAutor, kIndiciu, kRenunta, kPreda
    };
    static constexpr std::int32_t kLatime = 520;
    static constexpr std::int32_t kInaltime = 246;
    static constexpr const char* kIndiciuText =
        "Scrie motivul derogării și autorul, apoi apasă Predă cu derogare.";

    // Builds the dialog, runs it modally; the trimmed reason and author when the user confirms
    // with both filled in, nothing when the user gives up.
    static std::optional<Derogare> Arata(std::uint64_t blocante, const std::string& autorImplicit);
};

}  // namespace QV::AcBridge
