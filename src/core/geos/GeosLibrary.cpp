#include "core/geos/GeosLibrary.hpp"

#include <dlfcn.h>
#include <geos_c.h>  // prototypes only: the library itself is opened with dlopen

#include <filesystem>
#include <system_error>

#include "core/geos/detail/GeosApi.hpp"

namespace QV::Core::Geos {

namespace {

constexpr const char* kWhere = "Geos::load";

// The folder of the shared object (or program) that holds this code.
std::filesystem::path moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryCandidates), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return {};
    std::filesystem::path self(info.dli_fname);
    std::error_code ec;
    // The main program may be reported by a bare or relative name.
    if (self.is_relative() || !self.has_parent_path()) {
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return {};
        self = exe;
    }
    return self.parent_path();
}

std::string dlReason() {
    const char* e = dlerror();
    return e ? std::string(e) : std::string("unknown dynamic loader error");
}

}  // namespace

std::vector<std::string> libraryCandidates() {
    std::vector<std::string> out;
    auto folder = moduleFolder();
    if (!folder.empty()) {
        out.push_back((folder / kLibraryName).string());
        out.push_back((folder / "Libs" / kLibraryName).string());
    }
    out.emplace_back(kLibraryName);
    return out;
}

Result<Api> loadApi(const std::vector<std::string>& candidates) {
    std::string refusals;
    auto refuse = [&](const std::string& candidate, const std::string& why) {
        if (!refusals.empty()) refusals += "; ";
        refusals += candidate + ": " + why;
    };
    for (const auto& candidate : candidates) {
        dlerror();
        void* lib = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            refuse(candidate, dlReason());
            continue;
        }
        Api table;
        std::string missing;
        auto resolve = [&](const char* name) -> void* {
            void* sym = dlsym(lib, name);
            if (!sym && missing.empty()) missing = name;
            return sym;
        };
#define QV_GEOS_RESOLVE_REQUIRED(name) \
    table.name = reinterpret_cast<decltype(table.name)>(resolve(#name));
#define QV_GEOS_RESOLVE_OPTIONAL(name, type) \
    table.name = reinterpret_cast<type>(dlsym(lib, #name));
        QV_GEOS_REQUIRED_ENTRIES(QV_GEOS_RESOLVE_REQUIRED)
        QV_GEOS_OPTIONAL_ENTRIES(QV_GEOS_RESOLVE_OPTIONAL)
#undef QV_GEOS_RESOLVE_REQUIRED
#undef QV_GEOS_RESOLVE_OPTIONAL
        if (!missing.empty()) {
            dlclose(lib);
            refuse(candidate, "lacks " + missing);
            continue;
        }
        table.library = candidate;
        return table;  // the library stays loaded for the life of the process
    }
    if (candidates.empty()) refusals = "no candidate";
    return fail(ErrorCode::Geos, "cannot load the GEOS C library (" + refusals + ")", kWhere);
}

Result<const Api*> api() {
    static const Result<Api> loaded = loadApi(libraryCandidates());
    if (!loaded) return fail(loaded.error());
    return &*loaded;
}

Status load() {
    auto table = api();
    if (!table) return fail(std::move(table.error()));
    return {};
}

std::string loadedLibrary() {
    auto table = api();
    return table ? (*table)->library : std::string();
}

char hasM(const Api& table, GEOSContextHandle_t handle, const GEOSGeometry* g) {
    if (table.GEOSHasM_r) return table.GEOSHasM_r(handle, g);
    return 0;
}

char preparedRelatePattern(const Api& table, GEOSContextHandle_t handle,
                           const GEOSPreparedGeometry* prepared, const GEOSGeometry* preparedSource,
                           const GEOSGeometry* other, const char* pattern) {
    if (table.GEOSPreparedRelatePattern_r)
        return table.GEOSPreparedRelatePattern_r(handle, prepared, other, pattern);
    return table.GEOSRelatePattern_r(handle, preparedSource, other, pattern);
}

}  // namespace QV::Core::Geos
