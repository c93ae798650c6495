#pragma once
// Brings the calculated property values of the add-on's elements (the area or length that each
// template layer defines) up to date with their current geometry: every own element is
// recomputed, and only the values whose stored property differs are written, in one named undo
// step, on the elements this user could reserve. Called by the deliverable export before it
// builds the deliverable. Main thread only; keeps nothing between calls; reports no own change.

#include <cstdint>
#include <string>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {
class IAcHost;
class IElementStore;
class IPropertyWriter;
}  // namespace QV::AcBridge
namespace QV::Calc {
struct ContextCalcul;
}
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class JournalService;

// A value that was not written: code 18 for an element a colleague holds (the message is the
// reservation's reason), 19 for a shared project whose server cannot be reached (no message), and
// the property writer's own refusals after those.
struct CalcSyncIssue {
    AcBridge::AcGuid element;
    std::int16_t code = 0;
    std::string message;
    friend bool operator==(const CalcSyncIssue&, const CalcSyncIssue&) = default;
};

struct CalcSyncOutcome {
    std::int32_t written = 0;
    std::int32_t unchanged = 0;  // computed values whose stored property already matched
    std::vector<CalcSyncIssue> issues;
};

class CalcSyncService {
public:
    // All must outlive the service. The store and the journal are held for the export's sake and
    // not used here.
    CalcSyncService(AcBridge::IElementStore& elementStore, AcBridge::IAcHost& host,
                    AcBridge::IPropertyWriter& propertyWriter, Store::WorkingStore& store,
                    const Calc::ContextCalcul& calculationContext, JournalService& journal);

    // One undo step at most, and none when every value is already up to date.
    Core::Result<CalcSyncOutcome> syncCalculatedFields();

private:
    AcBridge::IElementStore& elementStore_;
    AcBridge::IAcHost& host_;
    AcBridge::IPropertyWriter& propertyWriter_;
    Store::WorkingStore& store_;
    const Calc::ContextCalcul& calculationContext_;
    JournalService& journal_;
};

}  // namespace QV::Addon::Svc
