// quorvia-host [PROJECT]: opens a project in the stand-in host, loads the add-on, serves the JSON
// command interface on 127.0.0.1 and runs the main thread's event loop until SIGINT or SIGTERM.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "api/AddOnModule.hpp"
#include "api/Host.hpp"
#ifdef QV_HOST_WITH_SERVER
#include "server/JsonCommandServer.hpp"
#endif

namespace fs = std::filesystem;
using namespace QV::Host;

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

constexpr const char* kUsage =
    "Usage: quorvia-host [OPTION] [PROJECT]\n"
    "Opens PROJECT (a stand-in project file) in the stand-in host, loads the Quorvia add-on and\n"
    "serves its JSON command interface on 127.0.0.1 until interrupted (Ctrl+C).\n"
    "Without PROJECT it opens, or first creates, the demo project \"demo.qvp\" in the data root\n"
    "(Quorvia in $QV_DATA_ROOT, else in $XDG_DATA_HOME, else in ~/.local/share).\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help and exit\n"
    "\n"
    "Environment:\n"
    "  QV_ADDON_PATH   the add-on library to load (else libquorvia.so beside this program)\n"
    "  QV_DATA_ROOT    the data root\n";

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

// A geo-referenced empty project (Stereo 70) with a few layers.
Code makeDemo(Host& host, const fs::path& file) {
    if (Code c = host.project().newProject()) return c;
    GeoLocation geo = host.project().geoLocation().value_or(GeoLocation{});
    geo.eastings = 588000;
    geo.northings = 326000;
    geo.crsName = "EPSG:3844";
    geo.mapProjection = "Stereo 70";
    Code c = host.undo().run("demo project", [&]() -> Code {
        // The survey point is locked in a new project; it moves only while unlocked.
        if (Code r = host.project().setSurveyPointLock(false)) return r;
        geo.surveyPointLocked = false;
        if (Code r = host.project().setGeoLocation(geo)) return r;
        for (const char* name : {"QV · Limite", "QV · Zone functionale", "QV · Cai de comunicatie", "QV · Context"}) {
            Attribute layer;
            layer.type = AttributeType::Layer;
            layer.name = name;
            if (Code r = host.attributes().create(layer); r != kOk && r != kErrNameUsed) return r;
        }
        return kOk;
    });
    if (c) return c;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return host.project().saveAs(file);
}

int fail(const std::string& message) {
    std::cerr << "quorvia-host: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> project;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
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

    try {
        Host host;
        if (project) {
            if (!readable(*project)) return fail("cannot read the project file '" + project->string() + "'");
            if (Code c = host.project().open(*project))
                return fail("cannot open the project '" + project->string() + "': " + codeName(c));
        } else {
            const fs::path demo = dataRoot() / "demo.qvp";
            std::error_code ec;
            Code c = fs::exists(demo, ec) ? host.project().open(demo) : makeDemo(host, demo);
            if (c) return fail("cannot prepare the demo project '" + demo.string() + "': " + codeName(c));
            project = demo;
        }
        std::cout << "project: " << fs::absolute(*project).string() << "\n";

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

        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);

#ifdef QV_HOST_WITH_SERVER
        JsonCommandServer server(host);
        auto port = server.start();
        if (!port) {
            addOn.unload();
            return fail("cannot serve the JSON command interface: " + port.error());
        }
        std::cout << "JSON commands: http://127.0.0.1:" << *port << "/" << std::endl;
#endif

        while (!gStop) {
            if (host.loop().runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::cout << "stopping" << std::endl;
#ifdef QV_HOST_WITH_SERVER
        server.stop();
#endif
        host.loop().runPending();
        addOn.unload();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quorvia-host: " << e.what() << "\n";
        return 1;
    }
}
