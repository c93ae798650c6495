#pragma once
// Draws imported features as host elements and reads back the context batches the plan holds.
// What the import service needs of it: features with a geometry become elements (one per part)
// inside one undo step, context elements carry their batch id and working radius in their
// identity's attributes ("qv:lot", "qv:raza"), and a batch's elements can be removed again except
// those the planner adopted into the plan (moved off the context layers). Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "core/Error.hpp"
#include "core/Uuid.hpp"
#include "store/Feature.hpp"
#include "store/Threads.hpp"

namespace QV::AcBridge {
class IAcHost;
class IAddOnObjectStore;
class IElementStore;
class IGeoRef;
}  // namespace QV::AcBridge

namespace QV::Addon::Svc {

struct MaterializeFailure {
    std::string layer;
    std::string geometryKind;  // set when the element could not be created
    Core::ErrorCode code = Core::ErrorCode::State;
    std::string message;
    std::string codeText;  // the first non-empty text attribute whose name begins "cod"
    std::string where{};   // the failed operation, as the error named it
    std::optional<std::int32_t> nativeCode{};  // the host's or the store's own code, when it gave one
};

struct DroppedHole {
    std::string layer;
    double area = 0;  // square metres
    std::string text;
};

struct SpikeFix {
    std::string layer;
    std::uint64_t vertices = 0;
};

struct LayerMaterializeCounts {
    std::string layer;
    std::uint64_t created = 0, aspatialObjects = 0, skipped = 0, failed = 0;
};

struct MaterializeStats {
    std::uint64_t created = 0, aspatialObjects = 0, skipped = 0, failed = 0;
    std::vector<MaterializeFailure> failures;
    std::vector<DroppedHole> holesDropped;
    std::vector<SpikeFix> spikeFixes;
    std::vector<LayerMaterializeCounts> perLayer;  // in the order the layers were met
    std::vector<AcBridge::AcGuid> elements;        // the elements created
    std::uint64_t newFeatures = 0, updatedFeatures = 0, unchangedFeatures = 0;
};

// One context batch as the plan holds it.
struct PlanBatch {
    std::vector<AcBridge::AcGuid> elements;  // model order
    std::optional<double> radius;            // only when its elements carry one and agree
    std::set<std::string> featureIds;        // from the elements' identities
};
using PlanBatches = std::map<std::string, PlanBatch>;  // by batch id text

struct ContextIndex {
    PlanBatches batches;
    std::map<std::string, std::string> featureOfElement;  // element GUID text -> feature id text
};

// Identity attributes of a context element.
inline constexpr std::string_view kBatchKey = "qv:lot";
inline constexpr std::string_view kRadiusKey = "qv:raza";

class ElementMaterializer {
public:
    ElementMaterializer(AcBridge::IElementStore& elements, AcBridge::IAcHost& host, AcBridge::IGeoRef& geoRef,
                        AcBridge::IAddOnObjectStore& objects);

    // Features (Stereo 70) drawn in one undo step "Import GeoPackage" with a progress window;
    // every `batchSize` features the token and the window's cancel button are read (never when
    // it is 0), and a cancel answers code 11 "import cancelled" (the undo step then takes back
    // what was drawn, and no regulation row is written). A feature the host refuses is a failure
    // of the statistics, except Teamwork refusals (17, 18, 19), which end the run.
    //
    // In a shared project the server must be reachable (code 19 otherwise) and the layer
    // settings and zone categories are reserved for the call. Features without geometry on the
    // two regulation layers become regulation rows ("Quorvia.RLU.<cod>", "Quorvia.RLUD.<cod>"),
    // written inside the undo step in a solo project and after it in a shared one; a code met
    // twice in one call is refused (code 10). Other features without geometry are skipped.
    //
    // Context import: a feature met twice is drawn once; one already in the plan with the same
    // content hash, or adopted by the planner into an own element ("qv:adoptatDin"), is left as
    // it is (unchanged), with another hash its old elements are replaced (updated). A polygon with
    // a "cadastralRef" becomes a zone when its "id" is one of `requestIds` or its model box lies
    // within `radius` of the batch point: the centre of the model boxes of the features named by
    // `requestIds`, the model origin without them. Features are placed nearest the centre first,
    // then by their layer's style order, and drawn in their layer's style; lines, and areas whose
    // style draws lines, become one line per ring (counted once per feature). With
    // `cadastralLabels` each "parcele" feature gets its cadastral reference as a label. A drawn
    // batch updates the stored site density that the progress title's time estimate uses.
    Core::Result<MaterializeStats> materialize(const std::vector<Core::Model::Feature>& features, std::uint64_t batchSize,
                                               const Core::Threads::CancelToken& cancel, bool context,
                                               bool cadastralLabels, const std::vector<std::string>& requestIds,
                                               double radius, const Core::Uuid& batchId);

    // Deletes, in one undo step of that name, every listed element that is still a context
    // element; adopted ones stay. Answers how many stayed.
    Core::Result<std::uint64_t> removeContextElements(const std::vector<AcBridge::AcGuid>& elements,
                                                      std::string_view undoName);

    Core::Result<PlanBatches> planBatches();
    Core::Result<ContextIndex> contextIndex();

private:
    AcBridge::IElementStore& elements_;
    AcBridge::IAcHost& host_;
    AcBridge::IGeoRef& geoRef_;
    AcBridge::IAddOnObjectStore& objects_;
};

}  // namespace QV::Addon::Svc
