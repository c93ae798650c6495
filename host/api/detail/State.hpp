#pragma once
// The one model behind every service of a Host, and the runtime state around it. Internal.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "api/AddOnObjects.hpp"
#include "api/AttributeTypes.hpp"
#include "api/Attributes.hpp"
#include "api/Clock.hpp"
#include "api/ElementTypes.hpp"
#include "api/Elements.hpp"
#include "api/EventLoop.hpp"
#include "api/Library.hpp"
#include "api/Notifications.hpp"
#include "api/Project.hpp"
#include "api/ProjectTypes.hpp"
#include "api/Properties.hpp"
#include "api/Selection.hpp"
#include "api/Teamwork.hpp"
#include "api/TestControl.hpp"
#include "api/Ui.hpp"
#include "api/Undo.hpp"
#include "api/View3D.hpp"
#include "api/Navigator.hpp"
#include "api/Overrides.hpp"
#include "api/Windows.hpp"
#include "api/detail/Journal.hpp"
#include "api/detail/ViewStateData.hpp"
#include "api/Model3D.hpp"
#include "api/ViewState.hpp"

namespace QV::Host::detail {

// Rows with a GUID, kept in creation order (by a sequence number) and found by GUID.
template <class V>
class GuidTable {
public:
    // Told of every row that appears, changes (`exists` true) or disappears, by its GUID; a reset
    // (a project opened or created) is told as the nil GUID before the new rows.
    using Watch = std::function<void(const Guid&, bool exists)>;

    GuidTable(Journal& j, Guid V::*field) : table_(j), field_(field) {
        table_.setObserver([this](const std::uint64_t& seq, const V* before, const V* after) {
            if (!before && !after) {
                index_.clear();
                if (watch_) watch_(Guid{}, false);
                return;
            }
            if (before && !after) {
                index_.erase(before->*field_);
                if (watch_) watch_(before->*field_, false);
            }
            if (after) {
                index_[after->*field_] = seq;
                if (watch_) watch_(after->*field_, true);
            }
        });
    }
    void setWatch(Watch w) { watch_ = std::move(w); }
    const V* find(const Guid& g) const {
        auto it = index_.find(g);
        return it == index_.end() ? nullptr : table_.find(it->second);
    }
    V* edit(const Guid& g) {
        auto it = index_.find(g);
        if (it == index_.end()) return nullptr;
        // Changed in place by the caller: told before the change, which a watcher on the main
        // thread cannot tell apart from after it.
        if (watch_) watch_(g, true);
        return table_.edit(it->second);
    }
    std::optional<std::uint64_t> seqOf(const Guid& g) const {
        auto it = index_.find(g);
        if (it == index_.end()) return std::nullopt;
        return it->second;
    }
    void put(std::uint64_t seq, V v) { table_.put(seq, std::move(v)); }
    bool erase(const Guid& g) {
        auto it = index_.find(g);
        if (it == index_.end()) return false;
        return table_.erase(it->second);
    }
    const std::map<std::uint64_t, V>& rows() const { return table_.rows(); }
    std::size_t size() const { return table_.size(); }
    void reset(std::map<std::uint64_t, V> rows = {}) { table_.reset(std::move(rows)); }
    Table<std::uint64_t, V>& table() { return table_; }

private:
    Table<std::uint64_t, V> table_;
    Guid V::*field_;
    std::unordered_map<Guid, std::uint64_t> index_;
    Watch watch_;
};

using AttrKey = std::pair<std::int16_t, std::int32_t>;  // type, index

// Counters kept with the model (so that a rolled-back step gives its numbers back).
enum Counter : int { kNextSeq = 0, kAttrBase = 100, kLibraryIndex = 199, kDatabaseId = 200 };

struct Fault {
    std::string op;
    int remaining = 0;    // calls to let through before failing; -1: fail every call
    Code code = kErrGeneral;
};

struct PendingNotice {
    // Exactly one of these is set.
    std::optional<ElementNotice> element;
    std::optional<std::uint32_t> project;
    bool selection = false;
};

struct UndoStep {
    std::string name;
    std::vector<std::unique_ptr<DeltaBase>> deltas;
};

struct Command {
    CommandPolicy policy = CommandPolicy::CallingThread;
    CommandFunction fn;
};

struct TeamworkSim {
    bool shared = false;
    bool reachable = true;
    std::string projectName;
    std::int16_t me = 1;
    std::map<std::int16_t, std::string> members{{1, "Me"}};
    std::unordered_map<Guid, std::int16_t> elementOwners;   // absent: free
    std::unordered_map<Guid, std::int16_t> objectOwners;
    std::map<std::string, std::vector<std::int16_t>, std::less<>> setHolders;
    std::set<std::string, std::less<>> unavailableSets;
    std::set<std::string, std::less<>> noRightSets;
    std::map<std::string, Guid, std::less<>> sets;          // name → set GUID
    std::size_t sends = 0;
};

struct UiState {
    std::deque<std::optional<std::string>> folderAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<int> alertButtons;
    std::vector<std::vector<FileFilter>> filtersShown;
    std::vector<std::string> alerts;
    std::vector<ReportLine> report;
    ProgressState progress;
    bool progressCancel = false;
    AlertPresenter presenter;
    ChooserPresenter chooserPresenter;
    std::string lastFolder;
};

struct View3DState {
    Camera3D camera;
    Sun3D sun;
    Window3D window;
    bool stayParallel = false;
    std::size_t rebuilds = 0;
    WindowKind current = WindowKind::FloorPlan;
    Box zoom{-50, -50, 50, 50};
};

struct WindowsState {
    struct Entry {
        UiWindow window;
        UiEventHandler onEvent;
        PaletteHandler onMessage;
        std::string registeredTitle;   // the title given at registration; the Window menu's fallback
    };
    struct Menu {
        std::vector<std::string> texts;
        std::vector<std::uint32_t> flags;
        MenuHandler handler;
    };
    struct Browser {
        std::string url;
        std::string html;
        std::uint64_t loads = 0;
        std::vector<std::string> scripts;
        std::map<std::string, std::map<std::string, JsFunction>> objects;
    };
    std::vector<std::int32_t> order;
    std::map<std::int32_t, Entry> windows;
    std::map<std::int32_t, Menu> menus;
    std::vector<HostMenu> hostMenus;
    std::vector<std::array<std::int32_t, 3>> commandsRun;
    std::vector<CommandTableEntry> otherCommands;
    std::map<std::pair<std::int32_t, std::int32_t>, Browser> browsers;
    struct Picture {
        std::vector<std::uint8_t> png;
        std::uint64_t number = 0;
    };
    std::map<std::pair<std::int32_t, std::int32_t>, Picture> pictures;
    std::uint64_t lastPicture = 0;
    std::vector<Monitor> monitors{Monitor{Box{0, 0, 1920, 1080}, Box{0, 0, 1920, 1040}}};
    std::optional<Coord> cursor;
    std::optional<Box> hostFrame{Box{0, 0, 1920, 1040}};
    std::int32_t active = 0;
    std::optional<std::int32_t> contextChoice;
    std::vector<std::string> lastContextMenu;
    struct RunningModal {
        std::int32_t refId = 0;
        std::optional<ModalResult> result;
    };
    std::vector<RunningModal> modals;        // innermost last
    std::deque<std::vector<ModalStep>> modalScripts;
    std::vector<std::string> modalFaults;
    std::function<bool()> modalWaiter;
    std::int32_t nextModalId = 0x51D00000;
};

// Which elements changed when, for viewers that follow the model (Elements::changesSince).
struct PlanFeed {
    std::uint64_t revision = 0;
    std::uint64_t resetAt = 0;         // the last replacement of the whole model
    std::uint64_t attributesAt = 0;    // the last change of any attribute
    std::unordered_map<Guid, std::pair<std::uint64_t, bool>> stamps;   // revision, exists
};

struct State {
    State();
    ~State();

    // ---- the model (journaled) ----
    Journal journal;
    GuidTable<Element> elements{journal, &Element::guid};
    Table<AttrKey, Attribute> attributes{journal};
    std::unordered_map<Guid, AttrKey> attributeByGuid;
    Table<std::pair<std::int16_t, std::vector<std::string>>, AttributeFolder> attributeFolders{journal};
    GuidTable<AddOnObject> addOnObjects{journal, &AddOnObject::id};
    GuidTable<PropertyGroup> propertyGroups{journal, &PropertyGroup::guid};
    GuidTable<PropertyDefinition> propertyDefinitions{journal, &PropertyDefinition::guid};
    GuidTable<ClassificationSystem> classificationSystems{journal, &ClassificationSystem::guid};
    GuidTable<ClassificationItem> classificationItems{journal, &ClassificationItem::guid};
    GuidTable<Group> groups{journal, &Group::guid};
    Table<std::int16_t, Story> stories{journal};
    Table<std::int32_t, LibraryPart> library{journal};
    Table<std::int16_t, Element> toolDefaults{journal};
    Table<int, GeoLocation> geo{journal};                // key 0
    Table<int, ProjectSettings> settings{journal};       // key 0
    Table<int, std::int64_t> counters{journal};
    Table<std::int32_t, Database> databases{journal};
    GuidTable<NavigatorItem> navigator{journal, &NavigatorItem::guid};
    GuidTable<OverrideRuleGroup> overrideGroups{journal, &OverrideRuleGroup::guid};
    GuidTable<OverrideRule> overrideRules{journal, &OverrideRule::guid};
    GuidTable<OverrideCombination> overrideCombinations{journal, &OverrideCombination::guid};
    Guid lastOpenedView;

    // ---- runtime ----
    std::optional<std::filesystem::path> location;
    std::optional<std::filesystem::path> addOnPath;
    bool untitled = true;
    std::vector<Guid> selected;
    bool groupsSuspended = false;
    std::unordered_set<Guid> observed;
    TeamworkSim tw;
    UiState ui;
    View3DState view;
    WindowsState win;
    ViewStateData viewState;
    bool libraryOverwrite = false;
    std::map<std::string, PartGenerator> generators;
    bool embeddedLibrary = true;

    PlanFeed plan;
    // Recorded steps, undos, redos and add-on object changes made outside a step so far, and their
    // number when the project was last saved or opened: the project has unsaved changes while they
    // differ.
    std::uint64_t edits = 0;
    std::uint64_t savedEdits = 0;

    // Undo lists.
    std::vector<UndoStep> undoList;
    std::vector<UndoStep> redoList;
    std::vector<StepRecord> history;
    std::vector<std::vector<PendingNotice>> noticeLevels;   // one per open journal level
    bool replaying = false;

    // Notification handlers and what they saw.
    std::vector<ElementType> newElementTypes;
    ElementHandler newElementHandler;
    ElementHandler observerHandler;
    std::uint32_t projectMask = 0;
    ProjectHandler projectHandler;
    SelectionHandler selectionHandler;
    std::vector<ElementNotice> delivered;
    std::vector<Code> handlerFailures;

    // Event loop (shared with other threads).
    mutable std::mutex loopMutex;
    std::condition_variable loopCv;
    // Readable while tasks were posted since the main thread last woke (an eventfd): the main
    // loop sleeps in poll() on it, next to the other descriptors it serves.
    struct WakeFd {
        WakeFd();
        ~WakeFd();
        WakeFd(const WakeFd&) = delete;
        WakeFd& operator=(const WakeFd&) = delete;
        int fd = -1;
    } loopWake;
    bool loopWakeSent = false;  // written and not yet read back
    std::uint64_t lastTask = 0;     // main thread only: the last number given to a task
    std::uint64_t runningTask = 0;  // main thread only: the task running now
    std::deque<std::function<void()>> tasks;
    std::size_t taskExceptions = 0;
    std::map<std::pair<std::string, std::int32_t>, WakeHandler> wakeHandlers;
    std::map<std::pair<std::string, std::string>, Command, std::less<>> commands;

    // Test control (the log and faults are reached from other threads too).
    mutable std::mutex testMutex;
    std::vector<CallRecord> calls;
    bool logCalls = true;
    std::vector<Fault> faults;
    std::thread::id mainThread;
    bool enforceMainThread = true;
    bool requireUndoStep = true;
    PolygonRules polygonRules;
    Clock clock;

    // ---- services ----
    Elements elementsService{*this};
    Attributes attributesService{*this};
    Properties propertiesService{*this};
    Classifications classificationsService{*this};
    Project projectService{*this};
    AddOnObjects addOnObjectsService{*this};
    Selection selectionService{*this};
    Library libraryService{*this};
    Undo undoService{*this};
    Notifications notificationsService{*this};
    Teamwork teamworkService{*this};
    EventLoop loopService{*this};
    Ui uiService{*this};
    TestControl testService{*this};
    View3D view3DService{*this};
    Navigator navigatorService{*this};
    Overrides overridesService{*this};
    Windows windowsService{*this};
    ViewState viewStateService{*this};
    Model3D model3DService{*this};

    // ---- helpers used by every service ----
    // One logged host call: `refusal` is non-zero when the call is refused before it runs (off
    // the main thread, or an injected fault); `done` records the answer and passes it on.
    struct Call {
        State* s;
        std::size_t slot;
        Code refusal;
        Code done(Code answer) const;
    };
    Call enter(std::string_view op, std::string detail = {});
    // kOk, or kErrNeedsUndoStep when a change is attempted outside an undo step.
    Code needStep() const;
    std::int64_t nextCounter(int counter);
    std::int64_t counter(int counter) const;
    void setCounter(int counter, std::int64_t value);

    // Queues a notice for delivery after the running step (or at once when none runs).
    void notifyElement(ElementNote note, const Element& e, const Guid& source = {});
    void notifyProject(std::uint32_t bit);
    void notifySelection();
    void flushNotices(std::vector<PendingNotice> notices);

    // Guards for changing an element: layer flags and Teamwork ownership.
    Code guardElement(const Element& e) const;
    Code guardLayer(std::int32_t layer) const;
    // In a shared project, the lockable set must be held by this user.
    Code guardSet(std::string_view setName) const;

    // Model set-up and replacement.
    void resetModel();          // empty tables, undo lists, selection
    void seedNewProject();      // starting attributes, story, tool defaults, built-in parts
    void dropFromSelection(const Guid& g);
};

// The 3D body of an element, or nothing when it has no 3D shape (Body3D.cpp).
std::optional<Body3D> bodyOf(const State& s, const Element& e);

// Writes an RGB image (3 bytes per pixel, rows top to bottom) as PNG or JPEG (ImageFile.cpp).
Code writeImage(const std::filesystem::path& file, ImageFormat format, int width, int height,
                const std::vector<std::uint8_t>& rgb);

// Serialization of the model (ModelJson.cpp): canonical JSON per table and for the dump.
std::string dumpModel(const State& s);
Code saveProjectFile(const State& s, const std::filesystem::path& file);
Code loadProjectFile(State& s, const std::filesystem::path& file);

}  // namespace QV::Host::detail
