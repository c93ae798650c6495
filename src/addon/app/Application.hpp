#pragma once
// The composition root of the add-on's service layer: built by the delegate from the host-services
// table, it creates every service in one fixed order, wires them together and owns them until it
// is destroyed (in the reverse order). It owns nothing of the table, which outlives it.
// Built, used and destroyed on the host's main thread.

#include <memory>

#include "addon/HostServices.hpp"
#include "addon/app/EndpointConfig.hpp"

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/ObserverHub.hpp"

namespace QV::Addon::Svc {
class AcoperireService;
class BilantTeritorialService;
class CalcSyncService;
class ExportService;
class FeatureService;
class GeometryOpsService;
class ImportService;
class InventarService;
class ProjectFollowUp;
class ProjectService;
class ReconcileService;
class RegulationService;
class SyncCoordinator;
class UrcareService;
class UtrAdoptService;
class ValidationService;
}
namespace QV::Addon::Ui {
class JsBridgeRouter;
}
namespace QV::Rules {
class ExecutorRegistry;
class RuleRunner;
}
namespace QV::Store {
struct RunScope;
class WorkingStore;
}

namespace QV::Addon {

class Application {
public:
    // Throws when a member cannot be built (also when the table lacks the host, the element
    // store, the geo-reference, the add-on object store, the property reader or the main-thread
    // executor); what was built is destroyed again.
    explicit Application(const AcBridge::HostServices& services);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Svc::ProjectService& project();
    Svc::SyncCoordinator& sync();
    Svc::ValidationService& validation();
    Svc::RegulationService& regulation();
    Svc::FeatureService& features();
    Svc::GeometryOpsService& geometryOps();
    Svc::CalcSyncService& calcSync();
    Svc::UtrAdoptService& utrAdopt();
    Svc::ReconcileService& reconcile();
    Svc::ProjectFollowUp& followUp();
    Svc::ImportService& imports();
    Svc::InventarService& inventar();
    // The working store, open while a project is open.
    Store::WorkingStore& store();
    // The coverage analysis kept from the validation runs, and its repairs.
    Svc::AcoperireService& acoperire();
    Svc::BilantTeritorialService& bilant();
    // The deliverable and selection exports.
    Svc::ExportService& exportService();
    Ui::JsBridgeRouter& router();
    // The continuous upload; null when the host services hold no upload source.
    Svc::UrcareService* urcare();
    const EndpointConfig& endpoints() const;
    // The rule executors, the record the validation runs are built from, and the one rule runner
    // on the registry and the working store.
    const Rules::ExecutorRegistry& executors() const;
    const Store::RunScope& runScope() const;
    Rules::RuleRunner& ruleRunner();

    // An element the add-on changed itself, reported after its undo step succeeded: handed to the
    // sync coordinator as an own change stamped now.
    void markChanged(const AcBridge::AcGuid& element, AcBridge::ElementEventCause cause);

private:
    struct Membri;
    std::unique_ptr<Membri> m_;
};

}  // namespace QV::Addon
