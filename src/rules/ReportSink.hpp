#pragma once
// The validation service's result sink: each outcome becomes a report row, and failed or erroneous
// outcomes are counted by alert kind.

#include <cstdint>

#include "rules/ReportModel.hpp"
#include "rules/RuleExecutor.hpp"

namespace QV::Rules {

class ReportSink final : public IResultSink {
public:
    void onRuleOutcome(std::uint64_t runId, const RuleRecord& rule, const RuleOutcome& outcome) override;
    void onRunState(std::uint64_t runId, std::int32_t state) override;

    ReportModel& model() { return model_; }
    const ReportModel& model() const { return model_; }
    std::uint64_t blockerCount() const { return blockers_; }
    std::uint64_t warningCount() const { return warnings_; }
    std::int32_t lastState() const { return lastState_; }

private:
    ReportModel model_;
    std::uint64_t blockers_ = 0;
    std::uint64_t warnings_ = 0;
    std::int32_t lastState_ = 0;
};

}  // namespace QV::Rules
