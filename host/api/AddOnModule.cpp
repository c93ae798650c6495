#include "api/AddOnModule.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "api/Host.hpp"

namespace QV::Host {

namespace {

std::string loaderError(const char* fallback) {
    const char* e = dlerror();
    return e ? std::string(e) : std::string(fallback);
}

// The record's text fields are written by the add-on; never read past their end.
std::string boundedText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

}  // namespace

AddOnModule::AddOnModule(Host& host) : host_(host) {}

AddOnModule::~AddOnModule() { unload(); }

Code AddOnModule::open(const std::filesystem::path& library) {
    if (handle_) return kErrNameUsed;
    loaderMessage_.clear();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaderMessage_ = loaderError("the loader refused the file");
        return kErrFileIo;
    }
    dlerror();
    auto getExports = reinterpret_cast<QvGetExportedFuncAddrsFn>(dlsym(handle, Abi::kGetExportedFuncAddrs));
    auto setImports = reinterpret_cast<QvSetImportedFuncAddrsFn>(dlsym(handle, Abi::kSetImportedFuncAddrs));
    if (!getExports || !setImports) {
        loaderMessage_ = loaderError("an export is missing");
        dlclose(handle);
        return kErrMissingFunction;
    }
    QvAddOnExports exports{};
    getExports(&exports);
    if (exports.apiVersion != Abi::kApiVersion || !exports.checkEnvironment || !exports.registerInterface ||
        !exports.initialize || !exports.freeData) {
        loaderMessage_ = "the add-on's entry record is incomplete or of another version";
        dlclose(handle);
        return kErrMissingFunction;
    }

    handle_ = handle;
    exports_ = exports;
    initializeCalled_ = false;
    freed_ = false;
    name_.clear();
    description_.clear();

    auto menus = host_.windows().menus();
    menusBefore_ = {menus.begin(), menus.end()};
    auto windows = host_.windows().windows();
    windowsBefore_ = {windows.begin(), windows.end()};
    auto commands = host_.loop().commands();
    commandsBefore_ = {commands.begin(), commands.end()};
    auto wake = host_.loop().wakeServices();
    wakeBefore_ = {wake.begin(), wake.end()};

    host_.setAddOnPath(std::filesystem::absolute(library));
    setImports(&host_);
    return kOk;
}

std::int32_t AddOnModule::checkEnvironment() {
    if (!handle_) return Abi::kDoNotLoad;
    QvAddOnEnvironment env{};
    std::int32_t answer = exports_.checkEnvironment(&env);
    name_ = boundedText(env.name, sizeof env.name);
    description_ = boundedText(env.description, sizeof env.description);
    return answer;
}

Code AddOnModule::registerInterface() {
    if (!handle_) return kErrGeneral;
    return exports_.registerInterface();
}

Code AddOnModule::initialize() {
    if (!handle_) return kErrGeneral;
    initializeCalled_ = true;
    freed_ = false;
    return exports_.initialize();
}

Code AddOnModule::freeData() {
    if (!handle_) return kErrGeneral;
    freed_ = true;
    return exports_.freeData();
}

Code AddOnModule::start() {
    if (!handle_) return kErrGeneral;
    if (checkEnvironment() == Abi::kDoNotLoad) return kErrGeneral;
    if (Code c = registerInterface()) return c;
    if (Code c = initialize()) {
        freeData();
        return c;
    }
    return kOk;
}

void AddOnModule::unload() {
    if (!handle_) return;
    if (initializeCalled_ && !freed_) freeData();

    // The host forgets the add-on: every handler it left behind lives in the library's code.
    Windows& w = host_.windows();
    for (std::int32_t id : w.menus())
        if (!menusBefore_.count(id)) w.unregisterMenu(id);
    for (std::int32_t ref : w.windows())
        if (!windowsBefore_.count(ref)) w.unregisterWindow(ref);
    EventLoop& loop = host_.loop();
    for (const auto& [ns, name] : loop.commands())
        if (!commandsBefore_.count({ns, name})) loop.unregisterCommand(ns, name);
    for (const auto& [service, version] : loop.wakeServices())
        if (!wakeBefore_.count({service, version})) loop.installWakeHandler(service, version, {});
    Notifications& n = host_.notifications();
    n.catchNewElements({}, {});
    n.installObserverHandler({});
    n.catchProjectEvents(0, {});
    n.catchSelectionChanges({});

    host_.setAddOnPath(std::nullopt);
    dlclose(handle_);
    handle_ = nullptr;
    exports_ = {};
}

}  // namespace QV::Host
