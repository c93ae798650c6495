#include "rules/ReportSink.hpp"

namespace QV::Rules {

void ReportSink::onRuleOutcome(std::uint64_t, const RuleRecord& rule, const RuleOutcome& outcome) {
    switch (outcome.status) {
        case OutcomeStatus::Pass:
            model_.addPass(rule);
            return;
        case OutcomeStatus::Fail:
            model_.addFail(rule, outcome.message, outcome.featureUuids);
            break;
        case OutcomeStatus::Error:
            model_.addError(rule, outcome.message, outcome.featureUuids);
            break;
        default:
            return;
    }
    if (rule.tip_alerta_id == 1) ++blockers_;
    else ++warnings_;
}

void ReportSink::onRunState(std::uint64_t, std::int32_t state) { lastState_ = state; }

}  // namespace QV::Rules
