#pragma once
// Zone geometry operations on the plan's zones: combining zones, combining drawn polygons into a
// new zone, splitting a zone by lines, cutting a corridor out of a zone, corridors along an axis
// and protection bands around an area, extending a zone up to a line, adopting land-use patches
// and giving zones new outlines when the coverage is repaired.
//
// The geometry comes from the zoning engine; this service checks the request, finds the host
// elements that carry each zone, decides which zone keeps its identity, carries the attributes
// over and describes the edit as a plan. `apply` then makes every model change, and the
// regulation rows a newly coded zone needs, in one named undo step, and reports the touched
// elements as own changes only after the step succeeded.
//
// No state between calls: each call works on the model as it is. Main thread only; no locks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/ObserverHub.hpp"
#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/Uuid.hpp"
#include "store/Feature.hpp"
#include "store/RegulationRow.hpp"

namespace QV::AcBridge {
class IAcHost;
class IElementStore;
class IPropertyWriter;
}  // namespace QV::AcBridge
namespace QV::Core {
class GeosContext;
}

namespace QV::Addon::Svc {

class RegulationService;

class GeometryOpsService {
public:
    using ElementRef = AcBridge::AcGuid;
    using MarkChanged = std::function<void(const ElementRef&, AcBridge::ElementEventCause)>;
    using TypeResolver = Store::RegulationRow::TypeNameFn;
    using ZoneTypeResolverFactory = std::function<TypeResolver()>;

    enum OpKind : std::int32_t {
        combine = 0,
        combineToNew = 1,
        splitByLine = 2,
        subtractCorridor = 3,
        corridorFromAxis = 4,
        bandFromArea = 5,
        extendToLine = 6,
        adopt = 7,
        reshape = 8,
    };

    // Geometries in model coordinates. A field the kind does not use is ignored.
    struct Request {
        std::int32_t kind = 0;
        std::vector<Core::Uuid> features{};                 // operand zones, in the caller's order
        std::vector<Core::Geom::Geometry> geometries{};     // polygons, cut lines, corridor, axis, patches
        double widthMeters = 0;
        bool singleSided = false;
        std::string targetLayer{};                          // template layer of the zones created
        Core::Model::AttributeMap prefill{};                // attributes of the zones created
        Core::Model::AttributeMap regulationSeed{};         // attributes of the RLU row to create
        std::vector<ElementRef> removeElements{};           // kind 7: context blocks to delete
        std::vector<Core::Geom::Geometry> replacementGeometries{};  // kind 8: one per feature
        std::vector<ElementRef> hintElements{};             // kind 8: looked at before the full scan
        std::string detailCode{};                           // code of the RLUD row to create
        Core::Model::AttributeMap detailSeed{};             // attributes of that RLUD row
    };

    // One zone as the model carries it.
    struct Operand {
        Core::Uuid featureUuid;
        std::string layer;                       // template layer of the first element
        std::vector<ElementRef> elements;        // every element carrying the feature
        std::vector<Core::Geom::Geometry> parts; // parallel to `elements`
        Core::Model::AttributeMap attributes;    // the first element's, with its zone code
    };

    // A zone that keeps its identity and element and gets a new outline.
    struct Update {
        Core::Uuid featureUuid;
        std::string layer;
        std::vector<ElementRef> elements;
        Core::Model::AttributeMap attributes;    // read by the preview only
        Core::Geom::Geometry geometry{Core::Geom::Kind::Polygon, {}};
    };

    struct Plan {
        std::vector<Update> updates;
        std::vector<Core::Model::Feature> creates;
        std::vector<ElementRef> removes;
        bool removalsAreContext = false;  // the removed elements are not zones of the plan
        bool noOp = false;
    };

    struct PreviewItem {
        std::string layer;
        Core::Geom::Geometry geometry;
        double areaM2 = 0;
        bool keepsIdentity = false;
        std::string code;
    };

    struct Preview {
        std::vector<PreviewItem> items;
        std::uint64_t removeCount = 0;  // elements, not zones
        bool noOp = false;
    };

    struct Result {
        Core::Uuid survivorUuid;                 // all zero without an update
        std::vector<Core::Uuid> createdFeatures;
        std::uint64_t updatedElements = 0;
        std::uint64_t createdElements = 0;
        std::uint64_t removedElements = 0;
        bool noOp = false;
        bool regulationCreated = false;
        bool detailRegulationCreated = false;
    };

    // The references must outlive the service. `markChanged` is always set; the other two
    // callables may be empty.
    GeometryOpsService(AcBridge::IElementStore& elementStore, AcBridge::IAcHost& host,
                       AcBridge::IPropertyWriter& propertyWriter, RegulationService& regulationService,
                       MarkChanged markChanged, std::function<void()> requestAttachScan,
                       ZoneTypeResolverFactory zoneTypeResolver);

    // Checks and plans; never changes the model.
    Core::Result<Plan> plan(const Request& request);
    Core::Result<Preview> previewPlan(const Request& request);
    // Plans, then changes the model, and seeds the regulation rows, in one undo step.
    Core::Result<Result> apply(const Request& request);

    Core::Result<Operand> resolveFeature(const Core::Uuid& feature);
    // The hints first; the full scan only when no hint carries the feature.
    Core::Result<Operand> resolveFeatureAmong(const Core::Uuid& feature, const std::vector<ElementRef>& hints);

    // The undo step's name for the kind, in the interface language.
    static std::string undoName(std::int32_t kind);

    // The text of the layer's code column in the attributes; empty without one.
    static std::string zoneCodeOf(const std::string& layer, const Core::Model::AttributeMap& attributes);

private:
    struct Lists {
        std::vector<ElementRef> changed;
        std::vector<ElementRef> created;
        std::vector<ElementRef> removed;
    };

    // The regulation rows an operation will create, looked up before anything changes.
    struct Seeds {
        std::vector<Store::RegulationRow> rows;
        bool local = false;
        bool detail = false;
    };

    Core::Result<Plan> planCombine(const Request& request, const Core::GeosContext& context);
    Core::Result<Plan> planCombineToNew(const Request& request, const Core::GeosContext& context);
    Core::Result<Plan> planSplit(const Request& request, const Core::GeosContext& context);
    Core::Result<Plan> planSubtract(const Request& request, const Core::GeosContext& context);
    Core::Result<Plan> planCorridor(const Request& request, const Core::GeosContext& context);
    Core::Result<Plan> planExtend(const Request& request, const Core::GeosContext& context);
    Core::Result<Plan> planAdopt(const Request& request);
    Core::Result<Plan> planReshape(const Request& request);

    bool absorb(Operand& operand, const Core::Uuid& feature, const ElementRef& guid);
    Core::Result<Seeds> seedRows(const Request& request);
    Core::Status applyPlanned(const Plan& plan, Lists& lists);

    AcBridge::IElementStore& elementStore_;
    AcBridge::IAcHost& host_;
    AcBridge::IPropertyWriter& propertyWriter_;
    RegulationService& regulationService_;
    MarkChanged markChanged_;
    std::function<void()> requestAttachScan_;
    ZoneTypeResolverFactory zoneTypeResolver_;
};

}  // namespace QV::Addon::Svc
