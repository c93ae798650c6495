#include "export/ExportDecision.hpp"

#include <string>

namespace QV::Core::Export::ExportDecision {

Result<IsoDate> parseIsoDate(std::string_view text) {
    bool ok = text.size() == 10;
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        if (i == 4 || i == 7) ok = text[i] == '-';
        else ok = text[i] >= '0' && text[i] <= '9';
    }
    if (!ok)
        return fail(ErrorCode::Parse, "Data_aprob not 'YYYY-MM-DD': '" + std::string(text) + "'",
                    "ExportDecision::parseIsoDate");
    const auto number = [&](std::size_t from, std::size_t count) {
        std::int32_t v = 0;
        for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    return IsoDate{number(0, 4), number(5, 2), number(8, 2)};
}

}  // namespace QV::Core::Export::ExportDecision

namespace QV::Core::Export::ExportDecision {

const char* gateStateText(GateState state) {
    switch (state) {
        case GateState::GreenCurrent: return "GreenCurrent";
        case GateState::GreenStale: return "GreenStale";
        case GateState::Blockers: return "Blockers";
        default: return "Unknown";
    }
}

GateState gateState(bool green, std::uint64_t watermark, std::uint64_t currentCursor) {
    if (!green) return GateState::Blockers;
    return watermark != currentCursor ? GateState::GreenStale : GateState::GreenCurrent;
}

Result<Gate> decide(GateState state, const OverrideCheck& override) {
    Gate gate;
    gate.state = state;
    if (state == GateState::GreenCurrent) {
        gate.open = true;
    } else if (state == GateState::Blockers) {
        const bool complete = override.present && !override.overriddenRules.empty() && !override.reason.empty() &&
                              !override.author.empty();
        gate.open = complete;
        gate.overrideUsed = complete;
    }
    return gate;
}

std::string overriddenRuleText(std::string_view ruleNumber, std::string_view ruleName) {
    std::string text(ruleNumber);
    text += ' ';
    text += ruleName;
    return text;
}

}  // namespace QV::Core::Export::ExportDecision
