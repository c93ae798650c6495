// The DXF selection writer: its templates against the ones Debian's GDAL ships, and drawings read
// back by ogrinfo and audited by ezdxf.

#include "export/DxfWriter.hpp"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Export {
namespace {

using Geom::Geometry;
using Geom::Kind;

Model::Feature trasatura(std::string strat, Geometry g) {
    return Model::Feature(Uuid::random(), std::move(strat), std::move(g), {}, 1, {});
}

Geom::Ring patrat(double x0, double y0, double d) {
    return {{x0, y0}, {x0 + d, y0}, {x0 + d, y0 + d}, {x0, y0 + d}, {x0, y0}};
}

// The qv-dxf- folders left in a temporary folder.
std::vector<std::string> ramase(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("qv-dxf-", 0) == 0) out.push_back(e.path().filename().string());
    return out;
}

TEST(DxfWriter, templatesAreTheOnesGdalShips) {
    const std::string& antet = dxfHeaderTemplate();
    const std::string& incheiere = dxfTrailerTemplate();
    EXPECT_EQ(antet.size(), 6572u);
    EXPECT_EQ(incheiere.size(), 2275u);
    EXPECT_TRUE(antet.starts_with("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1018\n"));
    EXPECT_TRUE(antet.ends_with("  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"));
    EXPECT_TRUE(incheiere.starts_with("  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"));
    EXPECT_TRUE(incheiere.ends_with("0\nACDBPLACEHOLDER\n  5\nF\n102\n{ACAD_REACTORS\n330\nE\n102\n}\n330\nE\n"
                                    "  0\nENDSEC\n  0\nEOF\n"));
    EXPECT_EQ(antet.find('\r'), std::string::npos);

    const std::filesystem::path gdalData = "/usr/share/gdal";
    QV_NEEDS(QV::Test::missingUnless(std::filesystem::exists(gdalData / "header.dxf"),
                                     "/usr/share/gdal/header.dxf (Debian package gdal-data)"));
    EXPECT_EQ(antet, QV::Test::readText(gdalData / "header.dxf"));
    EXPECT_EQ(incheiere, QV::Test::readText(gdalData / "trailer.dxf"));
}

TEST(DxfWriter, oneEntityPerRingOnTheStoreLayersReadBackByOgrinfoAndEzdxf) {
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv tmp("TMPDIR", dir.path().string());
    const double e = 500000, n = 400000;
    const std::vector<Model::Feature> features = {
        // Two polygons, one with a hole: three closed lines.
        trasatura("ZFPropusa", Geometry(Kind::MultiPolygon, {{patrat(e, n, 10), patrat(e + 2, n + 2, 3)},
                                                              {patrat(e + 20, n, 10)}})),
        trasatura("Puncte", Geometry(Kind::MultiPoint, {{{{e, n}}}, {{{e + 1, n}}}, {{{e + 2, n}}}})),
        trasatura("Puncte", Geometry::fromPoint({e + 5, n + 5})),
        trasatura("CaiComunicatie", Geometry::fromLine({{e, n}, {e + 30, n + 4}})),
        trasatura("CaiComunicatie", Geometry::fromLine({{e, n}})),  // one point: no line
        trasatura("PlanSpatial", Geometry()),                        // no geometry
    };
    const auto dxf = dir / "Selectie_20250314_093005.dxf";
    auto scrise = writeSelectionDxf(dxf, features);
    ASSERT_TRUE(scrise.has_value()) << scrise.error().message;
    EXPECT_EQ(*scrise, 8u);
    EXPECT_EQ(ramase(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(dir / "Selectie_20250314_093005.dxf.partial"));
    const std::string text = QV::Test::readText(dxf);
    // GDAL rewrites the extents; what comes before them is the template's.
    const std::string& antet = dxfHeaderTemplate();
    EXPECT_EQ(text.rfind(antet.substr(0, antet.find("$EXTMIN")), 0), 0u) << "starts with the header template";
    EXPECT_NE(text.find("$DWGCODEPAGE\n  3\nANSI_1252\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with(dxfTrailerTemplate().substr(dxfTrailerTemplate().find("ACDBPLACEHOLDER"))));

    QV_NEEDS(QV::Test::missingProgram("ogrinfo"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("ogrinfo -ro -q -al '" + dxf.string() + "'", &out), 0) << out;
    std::map<std::string, int> peStrat, peFel;
    std::size_t p = 0;
    while ((p = out.find("Layer (String) = ", p)) != std::string::npos) {
        p += 17;
        ++peStrat[out.substr(p, out.find('\n', p) - p)];
    }
    for (const char* fel : {"  LINESTRING (", "  POINT ("}) {
        for (std::size_t q = 0; (q = out.find(fel, q)) != std::string::npos; ++q) ++peFel[fel];
    }
    EXPECT_EQ(peStrat, (std::map<std::string, int>{{"CaiComunicatie", 1}, {"Puncte", 4}, {"ZFPropusa", 3}})) << out;
    EXPECT_EQ(peFel["  LINESTRING ("], 4) << out;
    EXPECT_EQ(peFel["  POINT ("], 4) << out;
    EXPECT_NE(out.find("LINESTRING (500002 400002,500005 400002,500005 400005,500002 400005,500002 400002)"),
              std::string::npos)
        << "the hole is a line of its own\n"
        << out;

    QV_NEEDS(QV::Test::missingPython("ezdxf"));
    std::string audit;
    EXPECT_EQ(QV::Test::runCommand("/usr/bin/python3 -m ezdxf audit '" + dxf.string() + "' 2>&1", &audit), 0) << audit;
    EXPECT_NE(audit.find("No errors found."), std::string::npos) << audit;
}

TEST(DxfWriter, emptySelectionsAndFailuresLeaveNoTemporaryFilesBehind) {
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv tmp("TMPDIR", dir.path().string());

    const auto gol = dir / "gol.dxf";
    auto zero = writeSelectionDxf(gol, {trasatura("ZFPropusa", Geometry())});
    ASSERT_TRUE(zero.has_value()) << zero.error().message;
    EXPECT_EQ(*zero, 0u);
    QV_NEEDS(QV::Test::missingProgram("ogrinfo"));
    std::string out;
    EXPECT_EQ(QV::Test::runCommand("ogrinfo -ro -so -al '" + gol.string() + "'", &out), 0) << out;
    EXPECT_NE(out.find("Feature Count: 0"), std::string::npos) << out;

    // A folder that does not exist: GDAL cannot create the file.
    const auto lipsa = dir / "lipsa" / "x.dxf";
    auto creare = writeSelectionDxf(lipsa, {trasatura("L", Geometry::fromPoint({1, 2}))});
    ASSERT_FALSE(creare.has_value());
    EXPECT_EQ(creare.error().code, ErrorCode::Gdal);
    EXPECT_EQ(creare.error().where, "writeSelectionDxf(create " + lipsa.string() + ")");

    // The drawing cannot replace what stands at the destination: that stays, the partial file goes.
    const auto ocupat = dir / "ocupat.dxf";
    std::filesystem::create_directories(ocupat / "continut");
    auto mutare = writeSelectionDxf(ocupat, {trasatura("L", Geometry::fromPoint({1, 2}))});
    ASSERT_FALSE(mutare.has_value());
    EXPECT_EQ(mutare.error().code, ErrorCode::Io);
    EXPECT_TRUE(std::filesystem::is_directory(ocupat / "continut"));

    std::vector<std::string> nume;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) nume.push_back(e.path().filename().string());
    std::sort(nume.begin(), nume.end());
    EXPECT_EQ(nume, (std::vector<std::string>{"gol.dxf", "ocupat.dxf"}));
}

}  // namespace
}  // namespace QV::Core::Export
