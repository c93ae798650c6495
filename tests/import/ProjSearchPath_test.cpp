#include "import/ProjSearchPath.hpp"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "import/CoordTransformer.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

// GDAL's C functions (linked through qv_import); its headers are not on the tests' include path.
extern "C" char** OSRGetPROJSearchPaths(void);
extern "C" void CSLDestroy(char** list);

using namespace QV::Core;
namespace fs = std::filesystem;

namespace {

fs::path systemProjData() {
    for (const char* var : {"PROJ_DATA", "PROJ_LIB"})
        if (const char* v = std::getenv(var); v && fs::exists(fs::path(v) / "proj.db")) return v;
    if (fs::exists("/usr/share/proj/proj.db")) return "/usr/share/proj";
    return {};
}

// The search path is process-wide: put PROJ back on the system folder whatever a test did.
struct RestoreProjPath {
    fs::path folder;
    ~RestoreProjPath() { Geom::setProjDataDir(folder); }
};

bool transformsBucharest() {
    Geom::CoordTransformer t;
    Geom::Geometry g = Geom::Geometry::fromPoint({26.1, 44.43});
    return t.transform(g, "EPSG:4326", "EPSG:3844").has_value();
}

}  // namespace

TEST(ProjSearchPath, newTransformersReadOnlyTheGivenFolder) {
    const fs::path system = systemProjData();
    QV_NEEDS(::QV::Test::missingUnless(!system.empty(), "proj.db"));
    RestoreProjPath restore{system};
    QV::Test::TempDir tmp;
    const fs::path withDb = tmp / "proj-data";
    const fs::path withoutDb = tmp / "empty";
    fs::create_directories(withDb);
    fs::create_directories(withoutDb);
    fs::create_symlink(system / "proj.db", withDb / "proj.db");

    Geom::setProjDataDir(withDb);
    EXPECT_TRUE(transformsBucharest());

    Geom::setProjDataDir(withoutDb);
    Geom::CoordTransformer t;
    Geom::Geometry g = Geom::Geometry::fromPoint({26.1, 44.43});
    auto r = t.transform(g, "EPSG:4326", "EPSG:3844");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().where, "CoordTransformer::transform(create EPSG:4326->EPSG:3844)");
}

TEST(ProjSearchPath, gdalGetsTheFolderAndAnEmptyPathChangesNothing) {
    QV::Test::TempDir tmp;
    const fs::path folder = tmp / "proj-data";
    auto current = [] {
        std::vector<std::string> out;
        char** list = OSRGetPROJSearchPaths();
        for (char** p = list; p && *p; ++p) out.emplace_back(*p);
        CSLDestroy(list);
        return out;
    };
    Import::setGdalProjSearchPath(folder);
    EXPECT_EQ(current(), std::vector<std::string>{folder.string()});
    Import::setGdalProjSearchPath({});
    EXPECT_EQ(current(), std::vector<std::string>{folder.string()});
}
