#pragma once
// The approval date of the plan ("Data_aprob") as the deliverable name and the hand-over read it,
// and the export gate: the state of the tier-1 validation and whether an override opens it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::Core::Export::ExportDecision {

struct IsoDate {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    friend bool operator==(const IsoDate&, const IsoDate&) = default;
};

// Exactly "YYYY-MM-DD" with ASCII digits; no calendar check (2024-13-01 passes). Otherwise code 7,
// "Data_aprob not 'YYYY-MM-DD': '<text>'", context "ExportDecision::parseIsoDate".
Result<IsoDate> parseIsoDate(std::string_view text);

enum class GateState : std::int32_t {
    GreenCurrent = 0,  // no blocker failed, and the result belongs to the store's current state
    GreenStale = 1,    // no blocker failed, but the store changed since
    Blockers = 2,      // at least one blocking rule failed
    Unknown = 3,
};

// "GreenCurrent", "GreenStale", "Blockers"; "Unknown" for any other value.
const char* gateStateText(GateState state);

// The user's request to hand in despite blockers, as the gate sees it.
struct OverrideCheck {
    std::vector<std::string> overriddenRules;  // "<rule number> <rule name>" per failed blocker
    std::string reason;
    std::string author;
    bool present = false;
};

struct Gate {
    bool open = false;
    GateState state = GateState::Unknown;
    bool overrideUsed = false;  // open only because of the override
    friend bool operator==(const Gate&, const Gate&) = default;
};

// Not green: Blockers; green with a watermark other than the current cursor: GreenStale; else
// GreenCurrent.
GateState gateState(bool green, std::uint64_t watermark, std::uint64_t currentCursor);

// GreenCurrent opens. Blockers open (with overrideUsed) only for a present override naming at least
// one rule, with a reason and an author. A stale green result, or any other state, stays closed
// whatever the override says. Never fails.
Result<Gate> decide(GateState state, const OverrideCheck& override);

// The rule number, one blank, the rule name.
std::string overriddenRuleText(std::string_view ruleNumber, std::string_view ruleName);

}  // namespace QV::Core::Export::ExportDecision
