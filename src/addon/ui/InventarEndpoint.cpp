#include "addon/ui/InventarEndpoint.hpp"

#include <nlohmann/json.hpp>

#include "addon/ui/JsBridgeRouter.hpp"

namespace QV::Addon::Ui {

void mountInventarEndpoint(AcBridge::IBrowserPane& pane) {
    pane.registerEndpoint("inventarCoordonate",
                          [](const nlohmann::json&) { return placeholderReply("inventarCoordonate"); });
}

}  // namespace QV::Addon::Ui
