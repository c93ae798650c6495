#include "api/detail/State.hpp"

#include <algorithm>
#include <cmath>

namespace QV::Host::detail {

State::State() {
    mainThread = std::this_thread::get_id();
    attributes.setObserver([this](const AttrKey& key, const Attribute* before, const Attribute* after) {
        plan.attributesAt = ++plan.revision;
        if (!before && !after) {
            attributeByGuid.clear();
            return;
        }
        if (before && !after) attributeByGuid.erase(before->guid);
        if (after) attributeByGuid[after->guid] = key;
    });
    elements.setWatch([this](const Guid& g, bool exists) {
        if (g.isNil()) {
            plan.stamps.clear();
            plan.resetAt = ++plan.revision;
            return;
        }
        plan.stamps[g] = {++plan.revision, exists};
    });
    for (const char* name : {"BuildingMaterials", "Composites", "FillTypes", "LineTypes", "PenTables", "Profiles",
                             "Surfaces", "ZoneCategories", "MEPSystems", "OperationProfiles", "LayerSettingsDialog",
                             "GeoLocation", "GraphicOverrides", "ProjectInfo", "Favorites", "MarkUpStyles"})
        tw.sets.emplace(name, Guid::random());
    resetModel();
    seedNewProject();
}

State::~State() = default;

State::Call State::enter(std::string_view op, std::string detail) {
    std::lock_guard lock(testMutex);
    if (logCalls) calls.push_back({std::string(op), std::move(detail), kOk});
    Call call{this, logCalls ? calls.size() - 1 : static_cast<std::size_t>(-1), kOk};
    if (enforceMainThread && std::this_thread::get_id() != mainThread) {
        call.refusal = kErrNotMainThread;
    } else {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->op != op) continue;
            if (it->remaining < 0) {
                call.refusal = it->code;
                break;
            }
            if (it->remaining == 0) {
                call.refusal = it->code;
                faults.erase(it);
                break;
            }
            --it->remaining;
        }
    }
    if (logCalls) calls.back().answer = call.refusal;
    return call;
}

Code State::Call::done(Code answer) const {
    std::lock_guard lock(s->testMutex);
    if (slot < s->calls.size()) s->calls[slot].answer = answer;
    return answer;
}

Code State::needStep() const {
    if (requireUndoStep && journal.depth() == 0 && !replaying) return kErrNeedsUndoStep;
    return kOk;
}

std::int64_t State::counter(int c) const {
    const auto* v = counters.find(c);
    return v ? *v : 0;
}

std::int64_t State::nextCounter(int c) {
    const std::int64_t v = counter(c) + 1;
    counters.put(c, v);
    return v;
}

void State::setCounter(int c, std::int64_t value) { counters.put(c, value); }

void State::notifyElement(ElementNote note, const Element& e, const Guid& source) {
    PendingNotice n;
    n.element = ElementNotice{note, e.type, e.guid, e.layer, source, clock.steadyNanos()};
    if (!noticeLevels.empty()) {
        noticeLevels.back().push_back(std::move(n));
    } else {
        std::vector<PendingNotice> one;
        one.push_back(std::move(n));
        flushNotices(std::move(one));
    }
}

void State::notifyProject(std::uint32_t bit) {
    PendingNotice n;
    n.project = bit;
    std::vector<PendingNotice> one;
    one.push_back(std::move(n));
    flushNotices(std::move(one));
}

void State::notifySelection() {
    PendingNotice n;
    n.selection = true;
    std::vector<PendingNotice> one;
    one.push_back(std::move(n));
    flushNotices(std::move(one));
}

void State::flushNotices(std::vector<PendingNotice> notices) {
    if (notices.empty()) return;
    loopService.post([this, notices = std::move(notices)]() {
        auto answer = [this](Code c) {
            if (c != kOk) handlerFailures.push_back(c);
        };
        auto marker = [this](ElementNote note) {
            ElementNotice m;
            m.note = note;
            m.time = clock.steadyNanos();
            return m;
        };
        bool newOpen = false, observerOpen = false;
        for (const auto& n : notices) {
            if (n.element) {
                const ElementNotice& e = *n.element;
                const bool isNew = e.note == ElementNote::New || e.note == ElementNote::Copied;
                if (isNew) {
                    if (!newElementHandler) continue;
                    if (!newElementTypes.empty() &&
                        std::find(newElementTypes.begin(), newElementTypes.end(), e.type) == newElementTypes.end())
                        continue;
                    if (!newOpen) {
                        newOpen = true;
                        answer(newElementHandler(marker(ElementNote::BatchBegin)));
                    }
                    delivered.push_back(e);
                    answer(newElementHandler(e));
                } else {
                    if (!observerHandler || !observed.count(e.guid)) continue;
                    if (!observerOpen) {
                        observerOpen = true;
                        answer(observerHandler(marker(ElementNote::BatchBegin)));
                    }
                    delivered.push_back(e);
                    answer(observerHandler(e));
                }
            } else if (n.project) {
                if (projectHandler && (projectMask & *n.project)) answer(projectHandler(*n.project));
            } else if (n.selection) {
                if (selectionHandler) answer(selectionHandler());
            }
        }
        if (newOpen && newElementHandler) answer(newElementHandler(marker(ElementNote::BatchEnd)));
        if (observerOpen && observerHandler) answer(observerHandler(marker(ElementNote::BatchEnd)));
    });
}

Code State::guardLayer(std::int32_t layer) const {
    const Attribute* a = attributes.find({static_cast<std::int16_t>(AttributeType::Layer), layer});
    if (!a) return kErrNoSuchAttribute;
    if (a->flags & kLayerHidden) return kErrLayerHidden;
    if (a->flags & kLayerLocked) return kErrLayerLocked;
    return kOk;
}

Code State::guardElement(const Element& e) const {
    if (Code c = guardLayer(e.layer)) return c;
    if (tw.shared) {
        auto it = tw.elementOwners.find(e.guid);
        if (it == tw.elementOwners.end() || it->second != tw.me) return kErrNotReserved;
    }
    return kOk;
}

Code State::guardSet(std::string_view setName) const {
    if (!tw.shared) return kOk;
    if (tw.noRightSets.count(setName)) return kErrNoAccessRight;
    auto it = tw.setHolders.find(setName);
    if (it == tw.setHolders.end() || std::find(it->second.begin(), it->second.end(), tw.me) == it->second.end())
        return kErrNotReserved;
    return kOk;
}

void State::dropFromSelection(const Guid& g) {
    auto it = std::find(selected.begin(), selected.end(), g);
    if (it == selected.end()) return;
    selected.erase(std::remove(selected.begin(), selected.end(), g), selected.end());
    notifySelection();
}

void State::resetModel() {
    elements.reset();
    attributes.reset();
    addOnObjects.reset();
    propertyGroups.reset();
    propertyDefinitions.reset();
    classificationSystems.reset();
    classificationItems.reset();
    groups.reset();
    stories.reset();
    library.reset();
    toolDefaults.reset();
    geo.reset();
    settings.reset();
    counters.reset();
    attributeFolders.reset();
    databases.reset();
    navigator.reset();
    overrideGroups.reset();
    overrideRules.reset();
    overrideCombinations.reset();
    lastOpenedView = Guid{};
    undoList.clear();
    redoList.clear();
    selected.clear();
    observed.clear();
    tw.elementOwners.clear();
    tw.objectOwners.clear();
    location.reset();
    untitled = true;
}

namespace {

Attribute makeAttribute(AttributeType type, std::int32_t index, std::string name, AttributeBody body) {
    Attribute a;
    a.type = type;
    a.index = index;
    a.guid = Guid::random();
    a.name = std::move(name);
    a.body = std::move(body);
    return a;
}

// The 255 pens of the starting pen table: black, then a fixed spread of hues and greys.
std::vector<Pen> startingPens() {
    std::vector<Pen> pens;
    for (int i = 1; i <= 255; ++i) {
        Pen p;
        if (i == 1) {
            p.colour = {0, 0, 0};
        } else if (i % 8 == 0) {
            const double g = (i % 64) / 64.0;
            p.colour = {g, g, g};
        } else {
            const double h = std::fmod(i * 0.61803398875, 1.0) * 6.0;
            const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
            const int sector = static_cast<int>(h);
            const double r[6] = {1, x, 0, 0, x, 1}, g[6] = {x, 1, 1, x, 0, 0}, b[6] = {0, 0, x, 1, 1, x};
            p.colour = {r[sector], g[sector], b[sector]};
        }
        p.width = 0.1 + (i % 5) * 0.1;
        pens.push_back(p);
    }
    return pens;
}

}  // namespace

void State::seedNewProject() {
    auto add = [this](Attribute a, bool builtIn = false) {
        a.builtIn = builtIn;
        const AttrKey key{static_cast<std::int16_t>(a.type), a.index};
        setCounter(kAttrBase + key.first, std::max<std::int64_t>(counter(kAttrBase + key.first), a.index));
        attributes.put(key, std::move(a));
    };
    add(makeAttribute(AttributeType::Layer, 1, "Archicad Layer", LayerData{}), true);

    add(makeAttribute(AttributeType::Line, 1, "Solid Line", LineTypeData{}));
    LineTypeData dashed;
    dashed.kind = 1;
    dashed.period = 0.004;
    dashed.items = {LineItem{0, 0.003, 0.001, {}, {}}};
    add(makeAttribute(AttributeType::Line, 2, "Dashed Line", dashed));

    FillData empty;
    empty.kind = 3;
    add(makeAttribute(AttributeType::Fill, 1, "Empty Fill", empty));
    FillData solid;
    solid.kind = 2;
    solid.bitmap.fill(0xFF);
    add(makeAttribute(AttributeType::Fill, 2, "Solid Fill", solid));
    FillData diagonal;
    diagonal.kind = 0;
    diagonal.lines = {HatchLine{0.002, 0.7853981633974483, 0, 0, 0, 0, 0}};
    add(makeAttribute(AttributeType::Fill, 3, "Diagonal Hatch", diagonal));

    add(makeAttribute(AttributeType::ZoneCategory, 1, "Zone", ZoneCategoryData{"Z", {0.8, 0.8, 0.8}, "Zone Stamp"}));
    add(makeAttribute(AttributeType::Surface, 1, "Generic Surface", SurfaceData{0, 80, 60, 0, 0, 0, 0, {0.7, 0.7, 0.7}}));
    add(makeAttribute(AttributeType::PenTable, 1, "Default Pens", PenTableData{startingPens()}));
    add(makeAttribute(AttributeType::BuildingMaterial, 1, "Generic Material", std::monostate{}));
    add(makeAttribute(AttributeType::Composite, 1, "Generic Composite", std::monostate{}));
    LayerCombinationData all;
    all.status[1] = LayerStatus{};
    add(makeAttribute(AttributeType::LayerCombination, 1, "All Layers", all));

    stories.put(0, Story{0, "Ground Floor", 0});
    ProjectSettings ps;
    ps.currentPenTable = 1;
    settings.put(0, ps);
    geo.put(0, GeoLocation{});

    // Built-in library parts: a plain object for the object tool and the coordinate dimension.
    LibraryPart object;
    object.index = 1;
    object.unId = "{0B5F3A9E-1C2D-4E5F-8A9B-0C1D2E3F4A5B}-{00000000-0000-0000-0000-000000000000}";
    object.name = "Generic Object";
    object.embedded = false;
    object.params = {LibParam{"A", 2, 0, "Width", 1, {}, 0, 0, {}, {}},
                     LibParam{"B", 2, 0, "Depth", 1, {}, 0, 0, {}, {}}};
    library.put(1, object);
    LibraryPart dims;
    dims.index = 2;
    dims.unId = "{6E1A9C2B-3D4E-4F50-9A8B-7C6D5E4F3A2B}-{00000000-0000-0000-0000-000000000000}";
    dims.name = "Coordinate Dimensions";
    dims.embedded = false;
    auto num = [](std::string n, std::int16_t type, double v) {
        LibParam p;
        p.name = std::move(n);
        p.type = type;
        p.number = v;
        return p;
    };
    auto text = [](std::string n, std::string v) {
        LibParam p;
        p.name = std::move(n);
        p.type = 12;
        p.text = std::move(v);
        return p;
    };
    dims.params = {num("A", 2, 1), num("B", 2, 1), num("iReferencePoint", 1, 1), num("bCustomOrig", 13, 0),
                   num("CustomOrigX", 2, 0), num("CustomOrigY", 2, 0), num("CustomOrigZ", 2, 0),
                   num("CustomCoordX", 2, 0), num("CustomCoordY", 2, 0), num("CustomCoordZ", 2, 0),
                   text("strPrefixX", "X="), text("strPrefixY", "Y="), text("strPrefixZ", "Z="),
                   text("strPrefixE", "E="), text("strPrefixN", "N="), text("strPrefixH", "H=")};
    library.put(2, dims);
    setCounter(kLibraryIndex, 2);

    // Databases and the navigator: the floor plan, the 3D model, one master layout.
    databases.put(1, Database{1, DatabaseKind::FloorPlan, "Ground Floor", 0, 0, 0});
    databases.put(2, Database{2, DatabaseKind::Model3D, "3D", 0, 0, 0});
    databases.put(3, Database{3, DatabaseKind::Master, "A3 Landscape", 0, 420, 297});
    setCounter(kDatabaseId, 3);
    auto item = [this](NavigatorMap map, Guid parent, std::string name, std::int16_t type, std::int32_t db,
                       double order) {
        NavigatorItem it;
        it.guid = Guid::random();
        it.map = map;
        it.parent = parent;
        it.name = std::move(name);
        it.type = type;
        it.databaseId = db;
        it.order = order;
        const Guid g = it.guid;
        navigator.put(static_cast<std::uint64_t>(nextCounter(kNextSeq)), std::move(it));
        return g;
    };
    item(NavigatorMap::Project, {}, "0. Ground Floor", 2, 1, 1);
    item(NavigatorMap::Project, {}, "Generic Perspective", 5, 2, 2);
    const Guid views = item(NavigatorMap::Views, {}, "Views", 24, 0, 1);
    item(NavigatorMap::Views, views, "Ground Floor", 2, 1, 1);
    item(NavigatorMap::Views, views, "Generic Perspective", 5, 2, 2);
    item(NavigatorMap::Layouts, {}, "A3 Landscape", 15, 3, 1);

    // The host's own override combination, with no rules.
    OverrideCombination none;
    none.guid = Guid::random();
    none.name = "No Overrides";
    none.builtIn = true;
    overrideCombinations.put(static_cast<std::uint64_t>(nextCounter(kNextSeq)), none);
}

}  // namespace QV::Host::detail
