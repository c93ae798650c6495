// quorvia-host [PROJECT]: opens a project in the stand-in host, loads the add-on, serves the JSON
// command interface and the user interface on 127.0.0.1 and runs the main thread's event loop
// until the user quits (File > Quit in the shell, Ctrl-C) or SIGTERM ends it.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "DemoProject.hpp"
#include "ProjectLock.hpp"
#include "TestDialog.hpp"
#include "api/AddOnModule.hpp"
#include "api/Host.hpp"
#ifdef QV_HOST_WITH_SERVER
#include "server/JsonCommandServer.hpp"
#endif
#ifdef QV_HOST_WITH_WEBUI
#include "web/WebUiServer.hpp"
#endif

namespace fs = std::filesystem;
using namespace QV::Host;

namespace {

// Set by the signal handlers, read and cleared on the main thread (lock-free, so signal-safe).
std::atomic<int> gInterrupts{0};
std::atomic<bool> gTerminate{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
EventLoop* gLoop = nullptr;  // woken by the signals, so that the loop sees them at once

void onInterrupt(int) {
    gInterrupts.fetch_add(1);
    if (gLoop) gLoop->wake();
}
void onTerminate(int) {
    gTerminate.store(true);
    if (gLoop) gLoop->wake();
}

constexpr const char* kUsage =
    "Usage: quorvia-host [OPTION] [PROJECT]\n"
    "Loads the Quorvia add-on into the stand-in host, opens PROJECT (a stand-in project file) and\n"
    "serves its JSON command interface and its user interface on 127.0.0.1 until it is quit (below).\n"
    "The user interface's address holds a secret made for this run: open it as printed.\n"
    "Without PROJECT it opens, or first creates, the demo project \"demo.qvp\" in the data root\n"
    "(Quorvia in $QV_DATA_ROOT, else in $XDG_DATA_HOME, else in ~/.local/share).\n"
    "\n"
    "Quitting: the shell's File > Quit (Fișier > Ieșire) asks first when the project has unsaved\n"
    "changes: save them, leave them, or stay. On the terminal the first Ctrl-C then only says so:\n"
    "save in the shell (Fișier > Salvează, or Ctrl+S) and press Ctrl-C again, or press Ctrl-C again\n"
    "to quit without saving.\n"
    "Without unsaved changes either quits at once. SIGTERM (a service manager or the system ending\n"
    "the program) quits at once and never saves; it says on standard error when changes were left.\n"
    "Closing the shell's pages does not quit. The demo project is saved as soon as it is set up.\n"
    "\n"
    "Options:\n"
    "  -h, --help        show this help and exit\n"
    "  --no-save-prompt  quit at once on Ctrl-C and File > Quit too, leaving unsaved changes\n"
    "                    unsaved (it says so): the one way programs that drive quorvia-host, such\n"
    "                    as its tests, end it\n"
    "\n"
    "Environment:\n"
    "  QV_ADDON_PATH   the add-on library to load (else libquorvia.so beside this program)\n"
    "  QV_DATA_ROOT    the data root\n"
    "  QV_HOST_TEST_HOOKS=1  read test commands from standard input, one a line:\n"
    "                  \"project-event BIT\" raises the project event BIT (decimal) as the host would;\n"
    "                  \"save\" saves the project where it lies, the pre-save notice delivered first;\n"
    "                  \"test-page\" opens a host window whose browser shows the add-on's ui/index.html\n"
    "                  with the page object QV: getHostTheme answered by the host, uiReady by the\n"
    "                  add-on's route through its open palette;\n"
    "                  \"test-script TEXT\" runs TEXT in that page;\n"
    "                  \"lock-layer NAME\" locks the layer NAME in an undo step of its own;\n"
    "                  \"open-palette ROUTE\" and \"open-surface ROUTE\" open the add-on's main palette\n"
    "                  or its surface window at ROUTE (\"#/...\");\n"
    "                  \"notices\" writes how many element notices the add-on was handed, and those\n"
    "                  since the last time;\n"
    "                  \"pick-folder PATH\" makes the next folder chooser answer PATH, as if the user\n"
    "                  had chosen it (each line answers one chooser, in order);\n"
    "                  \"pick-file PATH\" does the same for the next file chooser\n";

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// The same data root as the add-on's: $QV_DATA_ROOT, else the XDG data folder; the product
// folder is appended to either.
fs::path dataRoot() {
    fs::path base;
    if (auto r = env("QV_DATA_ROOT")) return fs::path(*r) / "Quorvia";
    if (auto x = env("XDG_DATA_HOME")) base = *x;
    else if (auto h = env("HOME")) base = fs::path(*h) / ".local" / "share";
    else base = fs::temp_directory_path();
    return base / "Quorvia";
}

fs::path programFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

std::vector<fs::path> addOnCandidates() {
    std::vector<fs::path> out;
    if (auto p = env("QV_ADDON_PATH")) out.emplace_back(*p);
    if (fs::path dir = programFolder(); !dir.empty()) out.push_back(dir / "libquorvia.so");
    out.push_back(fs::path(QV_ADDON_BUILD_DIR) / "libquorvia.so");
    return out;
}

bool readable(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    return in.is_open();
}

// A new project with the demo's survey point, layers, parcels and zones, saved at `file` once the
// add-on has done what it does for a new project (its identity and rule pack, kept in the
// project), so that the file holds them from the start.
Code makeDemo(Host& host, const fs::path& file) {
    if (Code c = host.project().newProject()) return c;
    if (Code c = fillDemoProject(host)) return c;
    host.loop().runPending();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return host.project().saveAs(file);
}

// When the program ends: Ctrl-C, SIGTERM and File > Quit in the shell, with what each does to
// unsaved changes. Main thread only, apart from the signal handlers' flags.
class Quitting {
public:
    Quitting(Host& host, bool askToSave) : host_(host), askToSave_(askToSave) {}

    // File > Quit in the shell, once the shell has asked what the user wants.
    void quitFromShell() { shell_ = true; }

    // Whether to stop now; tells the terminal what happens to unsaved changes.
    bool stop() {
        if (stop_) return true;
        const bool modified = host_.project().modified();
        if (gTerminate.load()) {
            if (modified) std::cerr << "quorvia-host: terminated; the unsaved changes of the project were not saved" << std::endl;
            return stop_ = true;
        }
        if (shell_) {
            if (modified) leaving();
            return stop_ = true;
        }
        const int interrupts = gInterrupts.exchange(0);
        if (warned_ && !modified) warned_ = false;  // saved since: the next Ctrl-C asks again
        if (interrupts == 0) return false;
        if (!modified) return stop_ = true;
        if (!askToSave_ || warned_ || interrupts > 1) {
            leaving();
            return stop_ = true;
        }
        warned_ = true;
        std::cout << "quorvia-host: the project has unsaved changes. Save them in the shell (Fișier > Salvează, or\n"
                     "Ctrl+S), then press Ctrl-C again; or press Ctrl-C again now to quit without saving."
                  << std::endl;
        return false;
    }

private:
    static void leaving() { std::cout << "quorvia-host: quitting without saving the unsaved changes" << std::endl; }

    Host& host_;
    bool askToSave_;
    bool shell_ = false;
    bool warned_ = false;
    bool stop_ = false;
};

// Test hooks: what a test cannot make the host do through its interfaces. Standard input is
// read without waiting, on the main thread, so that a hook runs like any other host event.
class TestHooks {
public:
    explicit TestHooks(Host& host) : host_(host), on_(env("QV_HOST_TEST_HOOKS") == "1") {}

    // What the loop waits on besides its tasks: standard input while hooks may still come.
    int descriptor() const { return on_ ? STDIN_FILENO : -1; }

    void poll() {
        if (!on_) return;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        while (::poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            if (in.revents & POLLNVAL) {
                on_ = false;  // no standard input at all
                return;
            }
            char chunk[512];
            ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                on_ = false;  // closed: nothing more will come
                return;
            }
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
        for (auto nl = pending_.find('\n'); nl != std::string::npos; nl = pending_.find('\n')) {
            run(pending_.substr(0, nl));
            pending_.erase(0, nl + 1);
        }
        if (pending_.size() > 4096) pending_.clear();
    }

private:
    // A window of the host's own, for builds of the add-on that open no HTML palette.
    static constexpr std::int32_t kTestWindow = 0x51A7E;
    static constexpr std::int32_t kTestBrowser = 1;
    // The titles under which the add-on registers its two HTML palettes.
    static constexpr std::string_view kMainPaletteTitle = "Atribute Quorvia";
    static constexpr std::string_view kSurfacePaletteTitle = "Quorvia";

    void run(const std::string& line) {
        constexpr std::string_view projectEvent = "project-event ";
        constexpr std::string_view testScript = "test-script ";
        constexpr std::string_view lockLayer = "lock-layer ";
        constexpr std::string_view openPalette = "open-palette ";
        constexpr std::string_view openSurface = "open-surface ";
        constexpr std::string_view pickFolder = "pick-folder ";
        constexpr std::string_view pickFile = "pick-file ";
        bool done = false;
        if (line.starts_with(projectEvent)) {
            try {
                host_.notifications().raiseProjectEvent(static_cast<std::uint32_t>(std::stoul(line.substr(projectEvent.size()))));
                done = true;
            } catch (const std::exception&) {
            }
        } else if (line == "save") {
            // The pre-save notice is delivered before the file is written, as the host does.
            host_.notifications().raiseProjectEvent(ProjectEvent::BeforeSave);
            host_.loop().runPending();
            done = host_.project().save() == kOk;
        } else if (line == "test-page") {
            done = openTestPage();
        } else if (line == "test-dialog") {
            // From the loop, as a menu command of the add-on runs: the dialog's own loop then
            // serves the user interface until it closes.
            host_.loop().post([&h = host_] { std::cout << "dialog: " << runTestDialog(h) << std::endl; });
            done = true;
        } else if (line.starts_with(testScript)) {
            done = host_.windows().executeScript(kTestWindow, kTestBrowser, line.substr(testScript.size())) == kOk;
        } else if (line.starts_with(lockLayer)) {
            done = this->lockLayer(line.substr(lockLayer.size()));
        } else if (line.starts_with(openPalette)) {
            done = this->openPalette(kMainPaletteTitle, line.substr(openPalette.size()));
        } else if (line.starts_with(openSurface)) {
            done = this->openPalette(kSurfacePaletteTitle, line.substr(openSurface.size()));
        } else if (line.starts_with(pickFolder) && line.size() > pickFolder.size()) {
            // The answer waits for the next chooser, which then takes it without showing its window.
            host_.test().scriptFolderPick(line.substr(pickFolder.size()));
            done = true;
        } else if (line.starts_with(pickFile) && line.size() > pickFile.size()) {
            host_.test().scriptFilePick(line.substr(pickFile.size()));
            done = true;
        } else if (line == "notices") {
            const auto& delivered = host_.notifications().delivered();
            std::cout << "notices handed to the add-on: " << delivered.size() << "\n";
            for (; noticesShown_ < delivered.size(); ++noticesShown_) {
                const ElementNotice& n = delivered[noticesShown_];
                std::cout << "notice: " << static_cast<int>(n.note) << " " << elementTypeName(n.type) << " "
                          << n.guid.text() << "\n";
            }
            done = true;
        }
        if (done)
            std::cout << "hook: " << line << std::endl;
        else
            std::cerr << "quorvia-host: test hook refused: '" << line << "'" << std::endl;
    }

    static std::string addOnUiReady(Windows& win, const std::string& argument) {
        for (std::int32_t ref : win.windows()) {
            if (ref == kTestWindow) continue;
            auto w = win.window(ref);
            if (!w || w->type != WindowType::Palette) continue;
            for (const UiItem& item : w->items) {
                if (item.kind != "browser") continue;
                auto names = win.jsFunctionNames(ref, item.id, "QV");
                if (!names || std::find(names->begin(), names->end(), "uiReady") == names->end()) continue;
                if (auto reply = win.callJs(ref, item.id, "QV", "uiReady", argument)) return *reply;
            }
        }
        return R"({"error":{"code":"E_NO_ENDPOINT","message":"uiReady: no palette of the add-on is open"},"ok":false})";
    }

    bool openTestPage() {
        auto addOn = host_.addOnPath();
        if (!addOn) return false;
        UiWindow w;
        w.refId = kTestWindow;
        w.title = "Pagina de test";
        w.visible = true;
        UiItem browser;
        browser.id = kTestBrowser;
        browser.kind = "browser";
        w.items.push_back(browser);
        Windows& win = host_.windows();
        if (win.registerWindow(w, [](const UiEvent&, UiReply&) { return kOk; }) != kOk) return false;
        (void)win.createWindow(kTestWindow, w.title, 340, 520, w.items);
        // "uiReady" is the add-on's own route: it is asked of the page object of an add-on palette,
        // so that this page learns what the add-on's pages learn (its interface language). Before
        // any palette of the add-on exists, the page hears that the route is not there.
        const std::map<std::string, JsFunction> functions = {
            {"getHostTheme", [](const std::string&) { return std::string(R"({"data":{"mode":"light"},"ok":true})"); }},
            {"uiReady", [&win](const std::string& argument) { return addOnUiReady(win, argument); }},
        };
        if (win.registerJsObject(kTestWindow, kTestBrowser, "QV", functions) != kOk) return false;
        std::string url = "file://";
        for (unsigned char c : (addOn->parent_path() / "ui" / "index.html").string()) {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
                url.push_back(static_cast<char>(c));
            } else {
                static constexpr char digits[] = "0123456789ABCDEF";
                url += {'%', digits[c >> 4], digits[c & 0xF]};
            }
        }
        return win.loadUrl(kTestWindow, kTestBrowser, url + "?surface=attributes#/home") == kOk;
    }

    // Opens one of the add-on's registered palettes at a route, as the palette's owner does when
    // the host asks it to ("open" on the window itself); no menu of every build reaches them.
    bool openPalette(std::string_view title, const std::string& route) {
        Windows& win = host_.windows();
        for (std::int32_t ref : win.windows()) {
            auto w = win.window(ref);
            if (!w || w->type != WindowType::Palette || w->title != title) continue;
            auto reply = win.fire(UiEvent{ref, 0, "open", route});
            host_.loop().runPending();
            return reply.has_value() && reply->flag;
        }
        return false;
    }

    bool lockLayer(const std::string& name) {
        auto layer = host_.attributes().byName(AttributeType::Layer, name);
        if (!layer) return false;
        return host_.undo().run("Lock layer", [&]() -> Code {
            Attribute a = *layer;
            a.flags |= kLayerLocked;
            return host_.attributes().modify(a);
        }) == kOk;
    }

    Host& host_;
    bool on_;
    std::string pending_;
    std::size_t noticesShown_ = 0;
};

int fail(const std::string& message) {
    std::cerr << "quorvia-host: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> project;
    bool askToSave = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--no-save-prompt") {
            askToSave = false;
            continue;
        }
        if (a == "--") {
            if (i + 1 < argc && !project) project = argv[++i];
            if (i + 1 < argc) return fail("too many arguments\nTry 'quorvia-host --help'.");
            break;
        }
        if (a.size() > 1 && a.front() == '-')
            return fail("unknown option '" + std::string(a) + "'\nTry 'quorvia-host --help'.");
        if (a.empty()) return fail("the project path is empty\nTry 'quorvia-host --help'.");
        if (project) return fail("too many arguments\nTry 'quorvia-host --help'.");
        project = fs::path(a);
    }

    const fs::path projectFile = project ? *project : dataRoot() / "demo.qvp";
    if (!project) {
        std::error_code ec;
        fs::create_directories(projectFile.parent_path(), ec);
    }
    // Checked before the lock, which would leave its file beside a project that is not there.
    if (project && !readable(*project)) return fail("cannot read the project file '" + project->string() + "'");
    auto lock = ProjectLock::take(projectFile);
    if (!lock) return fail(lock.error());

    try {
        Host host;
        // The call log is for tests that drive a host in their own process; here it would only grow.
        host.test().setLogging(false);

        // The add-on first, so that the project's open event reaches it.
        AddOnModule addOn(host);
        std::string refusals;
        bool opened = false;
        for (const fs::path& candidate : addOnCandidates()) {
            std::error_code ec;
            if (!fs::exists(candidate, ec)) continue;
            if (addOn.open(candidate) == kOk) {
                opened = true;
                std::cout << "add-on: " << candidate.string() << "\n";
                break;
            }
            refusals += "\n  " + candidate.string() + ": " + addOn.loaderMessage();
        }
        if (!opened) return fail("cannot find or load libquorvia.so (set QV_ADDON_PATH)" + refusals);
        if (Code c = addOn.start()) {
            addOn.unload();
            return fail("the add-on did not start: " + codeName(c));
        }

        if (project) {
            if (Code c = host.project().open(*project)) {
                addOn.unload();
                return fail("cannot open the project '" + project->string() + "': " + codeName(c));
            }
        } else {
            const fs::path demo = dataRoot() / "demo.qvp";
            std::error_code ec;
            Code c = fs::exists(demo, ec) ? host.project().open(demo) : makeDemo(host, demo);
            // A demo made by an older version lacks the layers the add-on works on: made again.
            if (c == kOk && !host.attributes().byName(AttributeType::Layer, kParcelLayer)) c = makeDemo(host, demo);
            // A demo saved before the add-on gave it its identity (every run would give it another,
            // with another working store) keeps the one it gets now.
            if (c == kOk) {
                host.loop().runPending();
                if (Code saved = host.project().modified() ? host.project().save() : kOk)
                    std::cerr << "quorvia-host: cannot save the demo project: " << codeName(saved) << std::endl;
            }
            if (c) {
                addOn.unload();
                return fail("cannot prepare the demo project '" + demo.string() + "': " + codeName(c));
            }
            project = demo;
        }
        std::cout << "project: " << fs::absolute(*project).string() << "\n";

        Quitting quitting(host, askToSave);
        gLoop = &host.loop();
        struct Unhook {
            ~Unhook() { gLoop = nullptr; }
        } unhook;  // before the host goes
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onTerminate);

#ifdef QV_HOST_WITH_SERVER
        JsonCommandServer server(host);
        auto port = server.start();
        if (!port) {
            addOn.unload();
            return fail("cannot serve the JSON command interface: " + port.error());
        }
        std::cout << "JSON commands: http://127.0.0.1:" << *port << "/" << std::endl;
#endif
#ifdef QV_HOST_WITH_WEBUI
        WebUiServer webUi(host);
        webUi.setProgramHooks([&quitting] { quitting.quitFromShell(); }, [&quitting] { return quitting.stop(); }, askToSave);
        if (auto uiPort = webUi.start(); !uiPort) {
#ifdef QV_HOST_WITH_SERVER
            server.stop();
#endif
            addOn.unload();
            return fail("cannot serve the user interface: " + uiPort.error());
        }
        // Only to the user's own terminal: the secret is what keeps other pages and users out.
        std::cout << "user interface: " << webUi.address() << std::endl;
#endif
        TestHooks hooks(host);

        // Asleep until a task is posted, a signal comes or (with the test hooks) standard input
        // has a line: a request that needs the main thread is taken up at once.
        while (!quitting.stop()) {
            hooks.poll();
            if (host.loop().runPending() == 0)
                host.loop().waitForWork(std::chrono::milliseconds(-1), hooks.descriptor());
        }
        std::cout << "stopping" << std::endl;
#ifdef QV_HOST_WITH_WEBUI
        webUi.stop();
#endif
#ifdef QV_HOST_WITH_SERVER
        server.stop();
#endif
        host.loop().runPending();
        // The add-on closes its per-project state as Archicad's quit would make it.
        host.notifications().raiseProjectEvent(ProjectEvent::Quit);
        host.loop().runPending();
        addOn.unload();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quorvia-host: " << e.what() << "\n";
        return 1;
    }
}
