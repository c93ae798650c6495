// The parcel the planner selected: the area of the first selected outline that has one.

#include <nlohmann/json.hpp>

#include "acbridge/common/IAcHost.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "addon/ui/Replies.hpp"
#include "core/InventarCoordonate.hpp"

namespace QV::Addon::Ui {

using nlohmann::json;

json JsBridgeRouter::parcelaSelectata() {
    double arie = 0;
    std::string sursa;
    if (auto selection = in_.host.currentSelection()) {
        for (const auto& e : in_.features.selectionZones(*selection)) {
            // Plan lines and context elements only: a parcel is drawn or brought in, not zoned.
            if (e.kind != 1 && e.kind != 2) continue;
            const auto masura = Core::InventarCoordonate::Puncte(e.geometry);
            if (masura.arie > 0) {
                arie = masura.arie;
                sursa = "selectie";
                break;
            }
        }
    }
    return json{{"suprafataMp", arie}, {"sursa", sursa}, {"cadastralRef", ""}};
}

json JsBridgeRouter::handleGetParcelaSelectata(const json&) { return okReply(parcelaSelectata()); }

}  // namespace QV::Addon::Ui
