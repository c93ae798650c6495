#pragma once
// The planning features that live on host elements, read and changed for the palettes, the named
// commands and the assistant. A feature is the set of own elements ("QV · " layers) whose identity
// carries its UUID; the service keeps no feature data of its own. Every change runs in one named
// undo step and, only once that step succeeded, each changed element is reported through
// `markChanged`, so that the sync coordinator's next flush writes the store rows.
//
// Main thread only; no locks. Errors made here carry 9 (not found), 10 (conflict), 12 (invalid
// request) or 20 (store not open) and the context "FeatureService::<operation>"; errors of the
// collaborators pass through unchanged.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The library's own forward declarations: the GeoJSON answer is a JSON value, and relation peers
// carry their attribute objects as the read snapshot hands them out.
#include <nlohmann/json_fwd.hpp>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/common/ObserverHub.hpp"
#include "acbridge/properties/IPropertyWriter.hpp"
#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/UserData.hpp"
#include "core/Uuid.hpp"
#include "store/ProjectRecords.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/SchemaModel.hpp"

namespace QV::AcBridge {
class IAcHost;
class IGeoRef;
}  // namespace QV::AcBridge
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class JournalService;

// The plan's locality: from the store's "PlanSpatial" row, else from the project pins.
struct LocalitateCitita {
    std::string judet;
    std::string uat;
    std::string siruta;
    std::string dataAprobarii;
    bool dinPlanSpatial = false;
    friend bool operator==(const LocalitateCitita&, const LocalitateCitita&) = default;
};

struct LocalitateCompletata {
    std::vector<std::string> completate;  // "Judet", "UAT", "SIRUTA" order
    std::vector<std::string> pastrate;
};

struct OutlineCandidate {
    bool looksLikeOutline = false;
    bool hasPlanSpatial = false;
    std::uint64_t others = 0;
    std::uint64_t contains = 0;
    friend bool operator==(const OutlineCandidate&, const OutlineCandidate&) = default;
};

struct NewShapeInfo {
    std::int32_t kind = 0;  // 0 surface, 1 line, 2 point
    double area = 0;        // m²
    double length = 0;      // m
};

// The elements that receive the plan's approval date.
struct TinteDatei {
    bool arePlan = false;
    std::vector<AcBridge::AcGuid> elements;
    std::vector<Core::UserData> identitati;
    std::vector<std::pair<std::string, std::string>> etichete;  // (element GUID text, schema layer)
    std::int32_t zonePropuse = 0;
    std::int32_t zoneSuplimentare = 0;
};

// The approval targets of the plan: every own element of "PlanSpatial", "ZFPropusa" and
// "ZonaReglementareSuplimentara". Code 9 (context "TinteleDatei") when the plan has no limit.
Core::Result<TinteDatei> TinteleDatei(AcBridge::IElementStore& elements);

// One zone code the plan uses, for the regulation guide.
struct ZoneCodeUse {
    std::string cod;  // as the first feature carrying it writes it
    bool detaliat = false;
    std::string tip;
    std::string tipZona;
    std::string featureUuid;
    std::uint64_t zone = 0;
    friend bool operator==(const ZoneCodeUse&, const ZoneCodeUse&) = default;
};

struct ClassifySelectionOutcome {
    std::uint64_t classified = 0;
    std::uint64_t skipped = 0;
    std::uint64_t skippedAlreadyQv = 0;
    std::uint64_t skippedGeometry = 0;
    std::uint64_t skippedUnreadable = 0;
    std::uint64_t skippedNonAdoptable = 0;
    std::string namedUuid;
};

// One relation of a feature as the relations panel shows it.
struct RelationView {
    std::string kind;
    std::string direction;  // "out": the feature is the source; "in": the target
    Core::Uuid peerUuid;
    std::string layer;      // empty for a peer outside the layers read
    std::string label;
    bool selectable = false;
    Store::JsonObjectPtr attrs;  // null for such a peer
};

// Model or world rectangle, metres.
// A run of a list: from the `offset`-th item (0-based), at most `limit` items (0: all the rest).
// `cursor`, when given, is the store's change cursor the list's earlier pages were read at: a store
// that has changed since answers code 10 (Conflict) instead of a page that could miss or repeat.
struct PaginaTrasaturi {
    std::uint64_t offset = 0;
    std::uint64_t limit = 0;
    std::optional<std::int64_t> cursor;
};

struct Dreptunghi {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    friend bool operator==(const Dreptunghi&, const Dreptunghi&) = default;
};

class FeatureService {
public:
    using MarkChanged = std::function<void(const AcBridge::AcGuid&, AcBridge::ElementEventCause)>;
    using RequestAttachScan = std::function<void()>;
    using SchemaProvider = std::function<Core::Result<Core::Model::SchemaModel>()>;
    using LocalityFallback = std::function<std::optional<LocalitateCitita>()>;
    using PinsProvider = std::function<Core::Result<Core::Model::ProjectPins>()>;

    struct ZoneNaming {
        std::string cod;
        std::optional<std::string> denumire;
    };

    struct SkippedElement {
        AcBridge::AcGuid element;
        std::string reason;  // "unreadable", "already Quorvia", "geometry class mismatch", "non-adoptable element"
    };

    struct AdoptResult {
        std::vector<AcBridge::AcGuid> adopted;
        std::vector<SkippedElement> skipped;
        std::vector<Core::Uuid> featureUuids;
    };

    struct LayerDatesOutcome {
        std::string layer;
        std::uint64_t features = 0;
        std::vector<std::string> columnsWritten;
        std::vector<std::string> columnsIgnored;
    };

    struct DataAprobariiPusa {
        std::uint64_t zonePropuse = 0;
        std::uint64_t zoneSuplimentare = 0;
    };

    struct MoveZoneClassOutcome {
        std::string from;
        std::string to;
        std::vector<std::string> columnsGained;
        std::vector<std::string> columnsDropped;
        std::uint64_t parts = 0;
    };

    struct DuplicateZoneOutcome {
        Core::Uuid featureUuid;
        std::string from;
        std::string to;
        std::uint64_t parts = 0;
        std::vector<std::string> columnsCarried;
        std::vector<std::string> columnsToFill;
    };

    struct AttributeEdit {
        Core::Uuid featureUuid;
        Core::Model::AttributeMap values;
    };

    // Elements, their new identities and symbology changes, and the property values to write.
    struct AttributeWritePlan {
        std::vector<AcBridge::AcGuid> elements;
        std::vector<Core::UserData> userData;
        std::vector<std::optional<AcBridge::ElementChange>> changes;
        std::vector<AcBridge::AuthoredValue> propertyWrites;
    };

    struct FeatureRead {
        Core::Uuid featureUuid;
        std::string layer;
        AcBridge::AcGuid acGuid;
        std::int64_t generation = 0;
        Core::Model::AttributeMap attributes;
    };

    struct SelectedFeature {
        Core::Uuid featureUuid;
        std::string layer;
        AcBridge::AcGuid acGuid;
        friend bool operator==(const SelectedFeature&, const SelectedFeature&) = default;
    };

    struct SelectionCounts {
        std::uint64_t selectedTotal = 0;
        std::uint64_t skippedContext = 0;
        std::uint64_t skippedUnclassified = 0;
        std::uint64_t skippedUnreadable = 0;
        std::uint64_t parceleAduse = 0;
        std::string parcelaNumar;
        std::string parcelaStrat;
        friend bool operator==(const SelectionCounts&, const SelectionCounts&) = default;
    };

    struct SelectedShape {
        std::int32_t kind = 4;  // 0 zone, 1 line, 2 context, 3 polyline, 4 other
        Core::Uuid featureUuid;
        std::string layer;
        std::string code;
        Core::Geom::Geometry geometry{Core::Geom::Kind::Polygon, {}};
    };

    // The references must outlive the service; `markChanged` is required, the other two may be
    // empty. The journal service is taken for the application's wiring only: journal rows of
    // these changes are written by the coordinator's flush.
    FeatureService(AcBridge::IElementStore& elementStore, AcBridge::IAcHost& host, AcBridge::IGeoRef& geoRef,
                   Store::WorkingStore& store, JournalService& journal, AcBridge::IPropertyWriter& propertyWriter,
                   MarkChanged markChanged, RequestAttachScan requestAttachScan, SchemaProvider schemaProvider);

    FeatureService(const FeatureService&) = delete;
    FeatureService& operator=(const FeatureService&) = delete;

    // ---- frame ----
    void setLocalityFallback(LocalityFallback fallback);
    // Cause 5 for each element, in order (for callers that ran their own undo step).
    void reportChanged(const std::vector<AcBridge::AcGuid>& elements);

    // ---- zone codes and official colours ----
    Core::Status setZoneCode(const Core::Uuid& feature, std::string_view code,
                             std::optional<std::string_view> zoneName = std::nullopt);
    // An empty or blank code removes the override.
    Core::Status setZoneCodeOverride(const Core::Uuid& feature, std::string_view code);
    Core::Result<std::uint64_t> puneCuloriOficialeZonelor();
    Core::Result<std::vector<AcBridge::AcGuid>> zonesWithOldColours();
    // The codes in use per regulated zone kind; empty without a readable store.
    Core::Result<std::vector<ZoneCodeUse>> regulationRows();
    // The dependent attributes ("HILUCS_N1", "Data_aprob", "Data_exp") the store implies for a
    // zone of this layer and code; empty on any failure.
    Core::Model::AttributeMap deriveZoneAttributes(std::string_view layer, std::string_view code,
                                                   const Core::Model::AttributeMap& current,
                                                   const std::optional<Core::Uuid>& feature);

    // ---- attributes ----
    Core::Result<FeatureRead> readFeature(const Core::Uuid& feature);
    Core::Status setAttributes(const Core::Uuid& feature, const Core::Model::AttributeMap& values);
    // Checks every edit and plans the writes; changes nothing. Context "FeatureService::setAttributes".
    Core::Result<AttributeWritePlan> prepareAttributes(const std::vector<AttributeEdit>& edits);
    // Runs inside the caller's undo step. `durations`, when given, receives the milliseconds spent
    // on the property values and on the elements.
    Core::Status writeAttributesToElements(const AttributeWritePlan& plan,
                                           std::pair<std::int64_t, std::int64_t>* durations = nullptr);

    // ---- classifying and adopting ----
    Core::Result<AdoptResult> classifyRefs(const std::vector<AcBridge::AcGuid>& elements, std::string_view layer,
                                           std::string_view stampName,
                                           const std::optional<ZoneNaming>& naming = std::nullopt);
    Core::Result<ClassifySelectionOutcome> classifySelection(std::string_view layer, std::string_view stampName,
                                                             const std::optional<ZoneNaming>& naming = std::nullopt);

    // ---- layer dates and the approval date ----
    Core::Result<LayerDatesOutcome> setLayerDates(std::string_view layer, std::optional<std::string_view> dataAprob,
                                                  std::optional<std::string_view> dataExp);
    // `expectedFingerprint` empty: no preview to compare with.
    Core::Result<DataAprobariiPusa> puneDataAprobarii(std::string_view date, std::string_view expectedFingerprint);
    Core::Result<TinteDatei> tinteleDatei();
    // SHA-256 (64 lowercase hex digits) of the batch ["SetPlanApprovalDate", {"date", "tinte"}].
    static std::string approvalDateRecord(const TinteDatei& targets, std::string_view date);

    // ---- geometry, anchors, relations, GeoJSON, selection and zoom ----
    Core::Result<Core::Geom::Point> featureAnchorPointWorld(const Core::Uuid& feature);
    Core::Result<Core::Geom::Geometry> featureGeometryWorld(const Core::Uuid& feature);
    Core::Result<Core::Geom::Geometry> readElementGeometry(std::string_view guidText);
    Core::Result<std::vector<RelationView>> getRelations(const Core::Uuid& feature);
    // {"type": "FeatureCollection", "crs": "EPSG:3844", "features": [...]}, the template's layers in
    // their order. With a page, only its features are read and written, and the collection also
    // carries "total" (every feature listed) and "offset" (where the page starts, at most "total").
    Core::Result<nlohmann::json> featuresGeoJson(std::optional<PaginaTrasaturi> pagina = std::nullopt);
    Core::Status selectFeature(const Core::Uuid& feature);
    // The model rectangle handed to the host.
    Core::Result<Dreptunghi> zoomTo(const Core::Uuid& feature, double fraction);
    Core::Status zoomToModelBox(const Dreptunghi& rect);
    Core::Status zoomToWorldBox(const Dreptunghi& rect);
    // A point inside a surface (on a line or point for those); model coordinates.
    static Core::Result<Core::Geom::Point> anchorPointOf(const Core::Geom::Geometry& geometry, std::string_view where);

    // ---- selection readers ----
    std::vector<SelectedFeature> zoneCodesByElement(const std::vector<AcBridge::AcGuid>& elements,
                                                    SelectionCounts* counts, bool includeContext);
    std::vector<SelectedShape> selectionZones(const std::vector<AcBridge::AcGuid>& elements);

    // ---- locality and outline ----
    Core::Result<LocalitateCitita> planSpatialLocalitate();
    Core::Result<LocalitateCitita> readLocality();
    Core::Result<std::string> locality();
    Core::Result<LocalitateCompletata> completeazaLocalitate(std::string_view siruta, std::string_view nume,
                                                             std::string_view judet);
    static LocalityFallback LocalitateDinPini(PinsProvider pins);
    // The schema provider the application installs: the template of the pinned rule pack. Rule
    // packs cannot be resolved yet, so every project answers code 9 (the pins' own error first).
    static SchemaProvider SchemaDinPini(PinsProvider pins);
    Core::Result<OutlineCandidate> planOutlineCandidate();
    Core::Result<NewShapeInfo> newShapeInfo();
    Core::Result<Core::Geom::Point> newShapeAnchorPointWorld();

    // ---- moving and duplicating zones ----
    Core::Result<MoveZoneClassOutcome> moveZoneClass(const Core::Uuid& feature, std::string_view schemaLayerId);
    Core::Result<DuplicateZoneOutcome> duplicateZoneToClass(const Core::Uuid& feature, std::string_view schemaLayerId);

private:
    // One own element that carries the feature, as read.
    struct Potrivire {
        AcBridge::AcGuid guid;
        AcBridge::ElementRecord record;
    };

    // Own elements carrying the feature, in listing order; code 9 when none does.
    Core::Result<std::vector<Potrivire>> elementsOf(const Core::Uuid& feature, std::string_view operation);
    // The same without the code 9 (an empty list instead).
    Core::Result<std::vector<Potrivire>> findElements(const Core::Uuid& feature);
    void report(const std::vector<AcBridge::AcGuid>& elements, AcBridge::ElementEventCause cause) const;

    AcBridge::IElementStore& elementStore_;
    AcBridge::IAcHost& host_;
    AcBridge::IGeoRef& geoRef_;
    Store::WorkingStore& store_;
    AcBridge::IPropertyWriter& propertyWriter_;
    MarkChanged markChanged_;
    RequestAttachScan requestAttachScan_;
    SchemaProvider schemaProvider_;
    LocalityFallback localityFallback_;
};

// "no classified element carries featureUuid <uuid>", code 9.
Core::Error FeatureNotFound(const Core::Uuid& feature, std::string_view operation);

}  // namespace QV::Addon::Svc
