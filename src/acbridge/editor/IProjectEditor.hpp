#pragma once
// Batch edits of the project's shared settings that are not elements: layers, layer
// combinations, graphic overrides and the layout book. Every batch runs its ops in order and
// stops at the first failure; the answer tells op by op what happened. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/inventory/IProjectInventory.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

struct EditOpOutcome {
    std::int32_t index = 0;
    std::string op;
    bool ok = true;
    std::string message;           // the failing op's text; empty otherwise
    friend bool operator==(const EditOpOutcome&, const EditOpOutcome&) = default;
};

// `ops` holds one outcome per op reached. In an all-or-nothing batch a failure leaves `applied`
// at 0: an earlier op's `ok` then only says it did not fail itself.
struct EditResult {
    std::int32_t applied = 0;
    std::vector<EditOpOutcome> ops;
    std::optional<std::int32_t> failedOpIndex;
    friend bool operator==(const EditResult&, const EditResult&) = default;
};

struct LayerEditOp {
    enum Kind : std::int32_t { Create = 0, Rename = 1, Modify = 2, MoveToFolder = 3, Delete = 4 };
    std::int32_t kind = Create;
    std::optional<std::int32_t> index;   // wins over `name`
    std::string name;
    std::string newName;
    std::string folder;                  // "A/B"; a leading "Layers" segment is the root
    std::optional<bool> hidden;
    std::optional<bool> locked;
    std::optional<bool> wireframe;
    std::optional<std::int32_t> intersectionClass;
    bool confirm = false;                // a delete takes every element on the layer with it
};

struct CombEditOp {
    enum Kind : std::int32_t { Create = 0, Rename = 1, Modify = 2, Delete = 3 };
    std::int32_t kind = Create;
    std::optional<std::int32_t> index;   // wins over `name`
    std::string name;
    std::string newName;
    std::vector<CombLayerStatus> layers;
};

// Rules and combinations are found by exact name; `style` uses the text form the inventory
// reports, so a style read there can be written back.
struct OverrideEditOp {
    enum Kind : std::int32_t {
        ModifyRule = 0,
        CreateRule = 1,
        DeleteRule = 2,
        CreateCombination = 3,
        ModifyCombination = 4,
        DeleteCombination = 5
    };
    std::int32_t kind = ModifyRule;
    std::string name;
    std::string newName;
    std::string ruleGroup;
    std::vector<TextPair> style;
    std::string criterionRaw;
    std::vector<std::string> ruleNames;
};

// Layouts, parents, siblings and views are named by their navigator item GUID text.
struct LayoutEditOp {
    enum Kind : std::int32_t {
        CreateLayout = 0,
        RenameLayout = 1,
        AssignMaster = 2,
        ReorderLayout = 3,
        PlaceDrawing = 4,
        DeleteLayout = 5
    };
    std::int32_t kind = CreateLayout;
    std::string layoutId;
    std::string name;
    std::string masterName;              // empty: the first master
    double widthMm = 0;                  // carried only: a layout's size comes from its master
    double heightMm = 0;
    std::string parentId;
    std::string afterId;                 // empty: first under the parent
    std::string sourceViewId;
    double xMm = 0;
    double yMm = 0;
};

class IProjectEditor {
public:
    virtual ~IProjectEditor() = default;

    // Layers, combinations and overrides are all or nothing, in one named undo step; only a
    // step the host cannot run answers an error.
    virtual Core::Result<EditResult> editLayers(const std::vector<LayerEditOp>& ops) = 0;
    virtual Core::Result<EditResult> editLayerCombinations(const std::vector<CombEditOp>& ops) = 0;
    virtual Core::Result<EditResult> editOverrides(const std::vector<OverrideEditOp>& ops) = 0;
    // No undo step: the ops before a failure stay. Always a value.
    virtual Core::Result<EditResult> editLayoutBook(const std::vector<LayoutEditOp>& ops) = 0;
};

// Only the lowercase 8-4-4-4-12 text the bridge writes for GUIDs; anything else gives nothing.
std::optional<AcGuid> ParseAcGuid(std::string_view text);

}  // namespace QV::AcBridge
