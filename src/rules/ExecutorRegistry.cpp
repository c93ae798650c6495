#include "rules/ExecutorRegistry.hpp"

namespace QV::Rules {

ExecutorRegistry::ExecutorRegistry() { Exec::registerExecutors(*this); }

ExecutorRegistry::~ExecutorRegistry() = default;

void ExecutorRegistry::add(std::unique_ptr<IRuleExecutor> executor) {
    if (!executor) return;
    const std::int32_t id = executor->ruleTypeId();
    executors_.try_emplace(id, std::move(executor));
}

const IRuleExecutor* ExecutorRegistry::find(std::int32_t ruleTypeId) const {
    const auto it = executors_.find(ruleTypeId);
    return it == executors_.end() ? nullptr : it->second.get();
}

}  // namespace QV::Rules
