#include "rules/ExecutorRegistry.hpp"

namespace QV::Rules::Exec {

// The executors of the deliverable standard's rule types are added here, one object each.
void registerExecutors(ExecutorRegistry& registry) { (void)registry; }

}  // namespace QV::Rules::Exec
