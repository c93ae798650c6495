// The router's routes as the page calls them: a route's name and the argument text the page's
// script hands over, through the same parsing and writing as the browser pane (callEndpoint), into
// the guarded handler the router mounted, on the stand-in host's demo project (synchronised, pinned
// to the build's demo rule pack). A project serves 64 inputs in turn, then a fresh one is made: an
// input's replies may depend on what the inputs before it changed (the corpus replays in one order,
// so the replay is repeatable; a finding is checked again on a fresh project). Every reply must be
// one envelope: {"ok":true,"data":…} or {"ok":false,"error":{"code":"E_…","message":…}}; no
// exception may leave a guarded route, and every reply must be writable as it stands (no text
// that is not UTF-8).
//
// Layout: one call per line, at most eight: the route's name, a space, the argument text (the rest
// of the line; nothing for no argument). Names the router does not mount are skipped.
// No host dialog opens (the stand-in's pickers answer "cancelled", its alerts the first button)
// and the router has no network transport. The files a route names stay inside this process's
// folder: a top-level "path" or "outputDir" text is replaced by the file of the same last name,
// kept to [A-Za-z0-9._-], in the folder "files" made afresh for each input, which holds "plan.pdf",
// "sursa.geojson" (one Stereo 70 zone) and the empty folder "predare".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "FuzzSupport.hpp"
#include "DemoProject.hpp"
#include "acbridge/pane/IBrowserPane.hpp"
#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/app/Application.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"
#include "core/Limba.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kMaxCalls = 8;
constexpr std::size_t kInputsPerProject = 64;

class RoutePane final : public QV::AcBridge::IBrowserPane {
public:
    std::map<std::string, QV::AcBridge::EndpointHandler, std::less<>> routes;
    void loadPage(const std::string&) override {}
    void executeScript(const std::string&) override {}
    void registerEndpoint(std::string name, QV::AcBridge::EndpointHandler handler) override {
        routes[std::move(name)] = std::move(handler);
    }
};

fs::path filesDir() { return QV::Fuzz::scratchDir() / "files"; }

// Once per process: the data root, the demo pack where the add-on looks for packs, no service
// address from the caller's environment.
void prepareProcess() {
    static const bool done = [] {
        const fs::path root = QV::Fuzz::scratchDir() / "data";
        fs::create_directories(root);
        ::setenv("QV_DATA_ROOT", root.c_str(), 1);
        for (const char* name : {"QUORVIA__RAC_FEEDBACK_ENDPOINT", "QUORVIA__RAC_FEEDBACK_TOKEN",
                                 "QUORVIA__RAC_TIPOLOGIE_ENDPOINT", "QUORVIA__RAC_LINT_ENDPOINT",
                                 "QUORVIA__RAC_SCHITA_ENDPOINT", "QUORVIA__RAC_UTRLOOKUP_ENDPOINT",
                                 "QUORVIA__RAC_UTRAREA_ENDPOINT", "QUORVIA__RAC_UTRLISTA_ENDPOINT"})
            ::unsetenv(name);
        std::error_code ec;
        fs::create_directories(QV::Dosare::Rulepacks(), ec);
        fs::copy(QV_FUZZ_RULEPACKS_DIR, QV::Dosare::Rulepacks(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec || !fs::is_directory(QV::Dosare::Rulepacks() / "quorvia-demo-puz")) std::abort();
        QV::Limba::Seteaza(QV::Limba::kRomana);
        return true;
    }();
    (void)done;
}

void writeText(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The files a route may name, made afresh: what an earlier input left there is gone.
void prepareFiles() {
    std::error_code ec;
    fs::remove_all(filesDir(), ec);
    fs::create_directories(filesDir() / "predare");
    writeText(filesDir() / "plan.pdf", "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
    writeText(filesDir() / "sursa.geojson",
              R"({"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"EPSG:3844"}},)"
              R"("features":[{"type":"Feature","properties":{"Cod_ZF":"L1a"},"geometry":{"type":"Polygon",)"
              R"("coordinates":[[[588000,326000],[588040,326000],[588040,326030],[588000,326030],[588000,326000]]]}}]})");
}

std::string confinedPath(const std::string& text) {
    std::string name;
    for (char c : text.substr(text.find_last_of('/') == std::string::npos ? 0 : text.find_last_of('/') + 1))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-')
            name += c;
    if (name.empty() || name == "." || name == "..") name = "lipsa";
    return (filesDir() / name).string();
}

// The argument text with its file names kept inside the process's folder; any other text as it is.
std::string confinedArgument(std::string_view text) {
    json argument = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!argument.is_object()) return std::string(text);
    bool changed = false;
    for (const char* key : {"path", "outputDir"}) {
        auto it = argument.find(key);
        if (it == argument.end() || !it->is_string()) continue;
        *it = confinedPath(it->get<std::string>());
        changed = true;
    }
    return changed ? argument.dump() : std::string(text);
}

bool isEnvelope(const json& reply) {
    if (!reply.is_object()) return false;
    const auto ok = reply.find("ok");
    if (ok == reply.end() || !ok->is_boolean()) return false;
    if (ok->get<bool>()) return reply.contains("data") && !reply.contains("error");
    const auto error = reply.find("error");
    if (error == reply.end() || !error->is_object()) return false;
    const auto code = error->find("code");
    const auto message = error->find("message");
    return code != error->end() && code->is_string() && code->get<std::string>().starts_with("E_") &&
           message != error->end() && message->is_string();
}

struct RouterRig {
    QV::Host::Host host;
    QV::Addon::AcRuntime runtime{host};
    std::unique_ptr<QV::Addon::Application> app;
    RoutePane pane;

    RouterRig() {
        host.test().setLogging(false);
        host.test().makeThisThreadMain();
        host.test().clock().setManual(1'000'000'000'000, 1'765'000'000'000);
        if (QV::Host::fillDemoProject(host) != QV::Host::kOk) std::abort();
        app = std::make_unique<QV::Addon::Application>(runtime.services());
        auto pins = app->project().loadPins();
        if (!pins) std::abort();
        pins->rulepackId = "quorvia-demo-puz";
        if (!app->project().savePins(*pins)) std::abort();
        if (!app->sync().startObservers(*runtime.services().observers)) std::abort();
        if (!app->sync().openStores()) std::abort();
        app->sync().resyncAll();
        host.loop().runPending();
        app->router().mount(pane);
    }

    ~RouterRig() {
        app->sync().stopObservers();
        app.reset();
    }
};

void runCall(RouterRig& rig, std::string_view line) {
    const auto space = line.find(' ');
    const std::string_view name = line.substr(0, space);
    const auto route = rig.pane.routes.find(name);
    if (route == rig.pane.routes.end()) return;
    const std::string argument =
        confinedArgument(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));

    bool escaped = false;
    bool unwritable = false;
    const QV::AcBridge::EndpointHandler watched = [&](const json& request) {
        json reply;
        try {
            reply = route->second(request);
        } catch (...) {
            escaped = true;
            throw;
        }
        try {
            (void)reply.dump();
        } catch (...) {
            unwritable = true;
        }
        return reply;
    };
    const std::string text = QV::AcBridge::detail::BrowserPaneImpl::callEndpoint(watched, argument);
    if (escaped || unwritable) std::abort();
    if (!isEnvelope(json::parse(text, nullptr, /*allow_exceptions=*/false))) std::abort();
    rig.host.loop().runPending();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Opening a project's stores takes most of a second: a project serves kInputsPerProject inputs.
    static std::unique_ptr<RouterRig> rig;
    static std::size_t served = 0;
    prepareProcess();
    if (!rig || ++served >= kInputsPerProject) {
        rig.reset();
        std::error_code ec;
        fs::remove_all(QV::Dosare::Radacina() / "projects", ec);
        rig = std::make_unique<RouterRig>();
        served = 0;
    }
    prepareFiles();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t calls = 0;
    for (std::size_t start = 0; start < input.size() && calls < kMaxCalls;) {
        const auto end = std::min(input.find('\n', start), input.size());
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        ++calls;
        runCall(*rig, line);
    }
    return 0;
}
