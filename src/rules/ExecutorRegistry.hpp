#pragma once
// The one executor object of each rule type the system checks locally, found by type id. Complete
// once constructed and only read afterwards, so runs on several threads may share it.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "rules/RuleExecutor.hpp"

namespace QV::Rules {

class ExecutorRegistry {
public:
    // Registers the executors of every locally checked rule type (Exec::registerExecutors).
    ExecutorRegistry();
    ~ExecutorRegistry();
    ExecutorRegistry(const ExecutorRegistry&) = delete;
    ExecutorRegistry& operator=(const ExecutorRegistry&) = delete;

    // Files the executor under the id its own ruleTypeId answers. A null pointer does nothing; an
    // id already present keeps its executor and the new one is destroyed.
    void add(std::unique_ptr<IRuleExecutor> executor);

    // The executor of the id, still owned by the registry; null for an id without one.
    const IRuleExecutor* find(std::int32_t ruleTypeId) const;

    std::size_t size() const { return executors_.size(); }

private:
    std::unordered_map<std::int32_t, std::unique_ptr<IRuleExecutor>> executors_;
};

namespace Exec {
// Adds one executor of each locally checked rule type; defined in rules/exec/RegisterExecutors.cpp.
void registerExecutors(ExecutorRegistry& registry);
}  // namespace Exec

}  // namespace QV::Rules
