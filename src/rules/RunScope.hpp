#pragma once
// What a validation run needs of the application, in one small record handed to the validation
// service: the executor registry, the working store and the worker pool.

namespace QV::Core {
class WorkerPool;
}
namespace QV::Rules {
class ExecutorRegistry;
}

namespace QV::Store {

class WorkingStore;

struct RunScope {
    Rules::ExecutorRegistry& registry;
    WorkingStore& store;
    Core::WorkerPool& pool;
};

}  // namespace QV::Store
