#include "core/geos/GeosLibrary.hpp"

#include <dlfcn.h>
#include <geos_c.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/geos/GeosContext.hpp"
#include "core/geos/detail/GeosApi.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;

namespace {

const Geos::Api& table() {
    auto api = Geos::api();
    EXPECT_TRUE(api.has_value()) << (api ? "" : api.error().message);
    return **api;
}

// The file the process-wide table came from, as the dynamic loader resolved it.
std::string loadedFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(table().GEOS_init_r), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

struct GeomDeleter {
    GEOSContextHandle_t h;
    void operator()(GEOSGeometry* g) const { table().GEOSGeom_destroy_r(h, g); }
};
using GeomPtr = std::unique_ptr<GEOSGeometry, GeomDeleter>;

GeomPtr readWkt(GEOSContextHandle_t h, const char* wkt) {
    // Not in the table (the system never reads WKT); the symbol is found in the same library.
    void* lib = dlopen(table().library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto create = reinterpret_cast<decltype(&GEOSWKTReader_create_r)>(dlsym(lib, "GEOSWKTReader_create_r"));
    auto read = reinterpret_cast<decltype(&GEOSWKTReader_read_r)>(dlsym(lib, "GEOSWKTReader_read_r"));
    auto destroy = reinterpret_cast<decltype(&GEOSWKTReader_destroy_r)>(dlsym(lib, "GEOSWKTReader_destroy_r"));
    GEOSWKTReader* r = create(h);
    GEOSGeometry* g = read(h, r, wkt);
    destroy(h, r);
    dlclose(lib);
    return GeomPtr(g, GeomDeleter{h});
}

}  // namespace

TEST(GeosLibrary, loadsTheProcessTableWithEveryRequiredEntry) {
    ASSERT_TRUE(Geos::load().has_value());
    EXPECT_FALSE(Geos::loadedLibrary().empty());
    const auto& api = table();
#define QV_EXPECT_SET(name) EXPECT_NE(api.name, nullptr) << #name;
    QV_GEOS_REQUIRED_ENTRIES(QV_EXPECT_SET)
#undef QV_EXPECT_SET
    GeosContext context;
    EXPECT_NE(context.handle(), nullptr);
}

TEST(GeosLibrary, looksBesideTheModuleThenInLibsThenTheSystem) {
    const auto candidates = Geos::libraryCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    const auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(candidates[0], (self / "libgeos_c.so.1").string());
    EXPECT_EQ(candidates[1], (self / "Libs" / "libgeos_c.so.1").string());
    EXPECT_EQ(candidates[2], "libgeos_c.so.1");
}

TEST(GeosLibrary, takesTheFirstCandidateThatLoads) {
    const std::string real = loadedFile();
    ASSERT_FALSE(real.empty());
    QV::Test::TempDir dir;
    std::filesystem::create_directory(dir / "Libs");
    std::filesystem::create_symlink(real, dir / "Libs" / "libgeos_c.so.1");
    auto loaded = Geos::loadApi({(dir / "libgeos_c.so.1").string(), (dir / "Libs" / "libgeos_c.so.1").string(),
                                 "libgeos_c.so.1"});
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    EXPECT_EQ(loaded->library, (dir / "Libs" / "libgeos_c.so.1").string());
}

TEST(GeosLibrary, failureNamesEveryCandidateAndItsReason) {
    QV::Test::TempDir dir;
    const std::string missing = (dir / "nowhere" / "libgeos_c.so.1").string();
    struct Case {
        std::vector<std::string> candidates;
        std::vector<std::string> expectedParts;
    } cases[] = {
        {{missing}, {"cannot load the GEOS C library (", missing + ": ", "No such file"}},
        // A real library that is not GEOS: refused by the first function it lacks.
        {{"libm.so.6"}, {"libm.so.6: lacks GEOS_init_r"}},
        {{missing, "libm.so.6"}, {missing + ": ", "; libm.so.6: lacks GEOS_init_r"}},
        {{}, {"cannot load the GEOS C library (no candidate)"}},
    };
    for (const auto& c : cases) {
        auto loaded = Geos::loadApi(c.candidates);
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error().code, ErrorCode::Geos);
        EXPECT_EQ(loaded.error().where, "Geos::load");
        for (const auto& part : c.expectedParts)
            EXPECT_NE(loaded.error().message.find(part), std::string::npos)
                << loaded.error().message << " lacks " << part;
    }
}

TEST(GeosLibrary, optionalEntriesAreNullExactlyWhenTheLibraryLacksThem) {
    const auto& api = table();
    void* lib = dlopen(api.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
#define QV_EXPECT_MATCHES(name, type) \
    EXPECT_EQ(api.name == nullptr, dlsym(lib, #name) == nullptr) << #name;
    QV_GEOS_OPTIONAL_ENTRIES(QV_EXPECT_MATCHES)
#undef QV_EXPECT_MATCHES
    dlclose(lib);
#if GEOS_VERSION_MAJOR == 3 && GEOS_VERSION_MINOR < 12
    // Debian 12's GEOS: both are newer than the library.
    EXPECT_EQ(api.GEOSHasM_r, nullptr);
    EXPECT_EQ(api.GEOSPreparedRelatePattern_r, nullptr);
#endif
}

TEST(GeosLibrary, fallbacksAnswerAsTheMissingFunctionsWould) {
    GeosContext context;
    ASSERT_NE(context.handle(), nullptr);
    Geos::Api without = table();
    without.GEOSHasM_r = nullptr;
    without.GEOSPreparedRelatePattern_r = nullptr;
    GEOSContextHandle_t h = context.handle();

    auto square = readWkt(h, "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))");
    ASSERT_TRUE(square);
    EXPECT_EQ(Geos::hasM(without, h, square.get()), 0);
    EXPECT_EQ(Geos::hasM(table(), h, square.get()), 0);

    const GEOSPreparedGeometry* prepared = table().GEOSPrepare_r(h, square.get());
    ASSERT_NE(prepared, nullptr);
    struct Case {
        const char* other;
        const char* pattern;
        char expected;
    } cases[] = {
        {"POLYGON ((5 5, 15 5, 15 15, 5 15, 5 5))", "2********", 1},      // overlapping interiors
        {"POLYGON ((20 0, 30 0, 30 10, 20 10, 20 0))", "2********", 0},   // apart
        {"POLYGON ((10 0, 20 0, 20 10, 10 10, 10 0))", "F***1****", 1},   // sharing an edge only
        {"POINT (5 5)", "T*****FF*", 1},                                  // contains
        {"POINT (5 5)", "T*F**FFF*", 0},                                  // but is not equal
    };
    for (const auto& c : cases) {
        auto other = readWkt(h, c.other);
        ASSERT_TRUE(other) << c.other;
        EXPECT_EQ(Geos::preparedRelatePattern(without, h, prepared, square.get(), other.get(), c.pattern),
                  c.expected)
            << c.other << " " << c.pattern;
        EXPECT_EQ(Geos::preparedRelatePattern(table(), h, prepared, square.get(), other.get(), c.pattern),
                  c.expected)
            << c.other << " " << c.pattern;
    }
    table().GEOSPreparedGeom_destroy_r(h, prepared);
}
