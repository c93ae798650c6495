#pragma once
// What the sync benchmarks build the coordinator over: the stand-in host with the add-on's runtime,
// its loop as the main thread, fresh stores, a worker pool of two and the services the
// coordinator holds. The stores open when the coordinator opens them, in QV_DATA_ROOT.

#include <memory>

#include "addon/AcRuntime.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "api/Host.hpp"
#include "store/Calc.hpp"
#include "store/Journal.hpp"
#include "store/WorkerPool.hpp"
#include "store/WorkingStore.hpp"
#include "support/HostLoopExecutor.hpp"

namespace QV::Bench {

struct SyncServices {
    Host::Host host;
    Addon::AcRuntime runtime{host};
    const AcBridge::HostServices& services = runtime.services();
    HostLoopExecutor loop{host};
    Store::WorkingStore store;
    Store::Journal journal;
    Core::WorkerPool pool{2};
    Calc::ContextCalcul calc;
    Addon::Svc::JournalService journalService{journal, *services.addOnObjects};
    Addon::Svc::ProjectService project{*services.addOnObjects, *services.geoRef};
    Addon::Svc::ValidationService validation;

    std::unique_ptr<Addon::Svc::SyncCoordinator> newCoordinator() {
        return std::make_unique<Addon::Svc::SyncCoordinator>(*services.elements, *services.host, *services.geoRef,
                                                             *services.propertyReader, store, calc, validation,
                                                             journalService, project, loop, pool);
    }
};

}  // namespace QV::Bench
