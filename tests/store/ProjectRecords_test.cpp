#include "store/ProjectRecords.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

#include "core/Cbor.hpp"
#include "core/Digest.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Model {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> keysOf(const Bytes& map) {
    Cbor::Reader r(map);
    std::vector<std::string> keys;
    auto n = r.expectMap();
    for (std::uint64_t i = 0; n && i < *n; ++i) {
        keys.push_back(r.readText().value_or("?"));
        (void)r.skip();
    }
    return keys;
}

Bytes mapOf(std::uint64_t pairs, const std::function<void(Cbor::Writer&)>& body) {
    Cbor::Writer w;
    w.beginMap(pairs);
    body(w);
    return w.take();
}

ProjectPins fullPins() {
    ProjectPins p;
    std::array<std::uint8_t, 16> g{};
    for (int i = 0; i < 16; ++i) g[i] = static_cast<std::uint8_t>(0xF0 + i);
    p.projectGuid = Uuid::fromBytes(g);
    p.schemaPackageId = "mdlpa-904";
    p.templateVersion = "1.2";
    p.templateUrl = "https://example.invalid/t.gpkg";
    p.templateSha256 = std::string(64, 'a');
    p.rulepackId = "rp";
    p.validatorLine = "line";
    p.validatorVersionPassed = "3.1";
    p.uatAnchorProvenance = "manual";
    p.legaturaNimbara = {0xA1, 0x61, 0x78, 0x01};
    p.localitateSiruta = "54975";
    p.localitateUat = "Cluj-Napoca";
    p.localitateJudet = "Cluj";
    return p;
}

TEST(ProjectPins, emptyPinsAreTenPairsAndReadBack) {
    const Bytes bytes = ProjectPins::toCbor(ProjectPins{});
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(keysOf(bytes), (std::vector<std::string>{"projectGuid", "rulepackId", "schemaPackageId", "templateSha256",
                                                       "templateUrl", "templateVersion", "uatAnchorProvenance", "v",
                                                       "validatorLine", "validatorVersionPassed"}));
    const Bytes zeroGuid = {0x6B, 'p', 'r', 'o', 'j', 'e', 'c', 't', 'G', 'u', 'i', 'd', 0x50};
    EXPECT_TRUE(std::equal(zeroGuid.begin(), zeroGuid.end(), bytes.begin() + 1));
    EXPECT_TRUE(std::all_of(bytes.begin() + 14, bytes.begin() + 30, [](auto b) { return b == 0; }));
    auto back = ProjectPins::fromCbor(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, ProjectPins{});
}

TEST(ProjectPins, linkAndLocalityAddTheirPairsFirst) {
    const ProjectPins p = fullPins();
    const Bytes bytes = ProjectPins::toCbor(p);
    EXPECT_EQ(bytes[0], 0xAE);
    auto keys = keysOf(bytes);
    ASSERT_EQ(keys.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"legaturaNimbara", "localitateJudet", "localitateSiruta", "localitateUat"}));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    auto back = ProjectPins::fromCbor(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    // Without a SIRUTA code the locality is not kept, its unit name included.
    ProjectPins noLocality = p;
    noLocality.localitateSiruta.clear();
    const Bytes shorter = ProjectPins::toCbor(noLocality);
    EXPECT_EQ(shorter[0], 0xAB);
    auto read = ProjectPins::fromCbor(shorter);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->localitateUat.empty());
    EXPECT_TRUE(read->localitateJudet.empty());
    EXPECT_EQ(read->legaturaNimbara, p.legaturaNimbara);
}

TEST(ProjectPins, decodingIsLenientAboutOrderAndStrictAboutTypes) {
    auto reordered = ProjectPins::fromCbor(mapOf(4, [](auto& w) {
        w.writeText("v");
        w.writeUInt(7);  // not tested
        w.writeText("zzz");
        w.beginArray(1);
        w.writeNull();
        w.writeText("rulepackId");
        w.writeText("a");
        w.writeText("rulepackId");
        w.writeText("b");
    }));
    ASSERT_TRUE(reordered) << reordered.error().message;
    EXPECT_EQ(reordered->rulepackId, "b");

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
        const char* where;
    } cases[] = {
        {"guid of 15 bytes", mapOf(1, [](auto& w) { w.writeText("projectGuid"); w.writeBytes(Bytes(15, 1)); }),
         "projectGuid must be 16 bytes", "ProjectPins::fromCbor"},
        {"v as text", mapOf(1, [](auto& w) { w.writeText("v"); w.writeText("1"); }), "unexpected CBOR major type",
         "Cbor::Reader"},
        {"key not text", mapOf(1, [](auto& w) { w.writeUInt(1); w.writeUInt(1); }), "unexpected CBOR major type",
         "Cbor::Reader"},
        {"truncated", Bytes{0xA1, 0x61, 'v'}, "unexpected end of input", "Cbor::Reader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ProjectPins::fromCbor(c.bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, ErrorCode::Parse);
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(r.error().where, c.where);
    }
}

TEST(ComplianceAnchor, writesFourPairsAndReadsBack) {
    EXPECT_EQ(toHex(ComplianceAnchor::toCbor({})), "a465636f645a6660" "7066756e637469756e6550726f70757361" "60"
                                                   "66736972757461" "60" "6176" "01");
    const ComplianceAnchor a{"locuinte", "L1a", "54975"};
    auto back = ComplianceAnchor::fromCbor(ComplianceAnchor::toCbor(a));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);
    auto bad = ComplianceAnchor::fromCbor(mapOf(1, [](auto& w) { w.writeText("codZf"); w.writeUInt(1); }));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().where, "Cbor::Reader");
}

// "geom" written by hand: [kind, parts].
Bytes anchorWithGeom(const std::function<void(Cbor::Writer&)>& geom) {
    return mapOf(1, [&](auto& w) {
        w.writeText("geom");
        geom(w);
    });
}

TEST(UatAnchor, geometriesRoundTripBitForBitWithoutArcs) {
    using namespace Geom;
    const double odd = std::bit_cast<double>(std::uint64_t{0x4123456789ABCDEF});
    std::vector<Geometry> cases = {
        Geometry::fromPoint({587581.7, 326143.04}),
        Geometry::fromLine({{0, 0}, {1, 1}, {2, -0.0}}),
        Geometry::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 1}}}),
        Geometry(Kind::MultiPoint, {Part{Ring{{1, 2}}}, Part{Ring{{3, odd}}}}),
        Geometry(Kind::MultiLineString, {Part{Ring{{0, 0}, {1, 0}}}, Part{Ring{{5, 5}, {6, 6}}}}),
        Geometry(Kind::MultiPolygon, {Part{Ring{{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
                                      Part{Ring{{5, 5}, {6, 5}, {6, odd}, {5, 5}}, Ring{{5.1, 5.1}, {5.2, 5.1}, {5.1, 5.2}}}}),
        Geometry(Kind::Polygon, {}),
        Geometry(Kind::MultiPolygon, {}),
        Geometry::fromLine({}),  // holds no part, yet must read back (written as one empty path)
    };
    for (const auto& g : cases) {
        SCOPED_TRACE(Geometry::kindName(g.kind()));
        UatAnchor a;
        a.geometry = g;
        a.siruta = "54975";
        a.provenance = "manual:pelmar";
        a.fetchDate = "2025-01-02";
        const Bytes bytes = UatAnchor::toCbor(a);
        EXPECT_EQ(keysOf(bytes), (std::vector<std::string>{"fetchDate", "geom", "provenance", "siruta", "v"}));
        auto back = UatAnchor::fromCbor(bytes);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, a);
        EXPECT_EQ(UatAnchor::toCbor(*back), bytes);  // bit for bit
    }

    // Arcs are not stored.
    UatAnchor arced;
    arced.geometry = Geometry(Kind::Polygon, {Part{Ring{{0, 0}, {1, 0}, {1, 1}}}}, {Arc{0, 0.5}});
    auto back = UatAnchor::fromCbor(UatAnchor::toCbor(arced));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->geometry.hasArcs());
    EXPECT_EQ(back->geometry.parts(), arced.geometry.parts());
}

TEST(UatAnchor, aPointIsWrittenAsFourNestedArrays) {
    UatAnchor a;
    a.geometry = Geom::Geometry::fromPoint({1.5, -0.0});
    const std::string hex = toHex(UatAnchor::toCbor(a));
    EXPECT_NE(hex.find("6467656f6d" "82" "00" "81" "81" "81" "82" "fb3ff8000000000000" "fb8000000000000000"), std::string::npos)
        << hex;
}

TEST(UatAnchor, geometryDecodingEdgeCases) {
    const auto kindOnly = [](std::uint64_t kind) {
        return anchorWithGeom([=](auto& w) {
            w.beginArray(2);
            w.writeUInt(kind);
            w.beginArray(0);
        });
    };
    const auto onePartOneRing = [](std::uint64_t kind, const std::function<void(Cbor::Writer&)>& vertex) {
        return anchorWithGeom([=](auto& w) {
            w.beginArray(2);
            w.writeUInt(kind);
            w.beginArray(1);
            w.beginArray(1);
            w.beginArray(1);
            vertex(w);
        });
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;  // nullptr: decodes
        const char* where;
    } cases[] = {
        {"polygon without parts", kindOnly(2), nullptr, nullptr},
        {"multipolygon without parts", kindOnly(5), nullptr, nullptr},
        {"point without parts", kindOnly(0), "point geometry missing its vertex", "UatAnchor::fromCbor"},
        {"linestring without parts", kindOnly(1), "linestring geometry missing its path", "UatAnchor::fromCbor"},
        {"kind 7", kindOnly(7), "geometry type out of range", "UatAnchor::fromCbor"},
        {"kind 6", kindOnly(6), "geometry type out of range", "UatAnchor::fromCbor"},
        {"array of three", anchorWithGeom([](auto& w) { w.beginArray(3); w.writeUInt(2); w.beginArray(0); w.writeNull(); }),
         "geometry must be [type, parts]", "UatAnchor::fromCbor"},
        {"vertex of three",
         onePartOneRing(1, [](auto& w) { w.beginArray(3); w.writeDouble(0); w.writeDouble(0); w.writeDouble(1); }),
         "vertex must be [x, y]", "UatAnchor::fromCbor"},
        {"integer coordinates", onePartOneRing(0, [](auto& w) { w.beginArray(2); w.writeUInt(0); w.writeUInt(0); }),
         "expected a float64 (major 7, info 27)", "Cbor::Reader"},
        {"multipoint part with an empty ring",
         anchorWithGeom([](auto& w) { w.beginArray(2); w.writeUInt(3); w.beginArray(1); w.beginArray(1); w.beginArray(0); }),
         "multipoint part missing its vertex", "UatAnchor::fromCbor"},
        {"multilinestring part without rings",
         anchorWithGeom([](auto& w) { w.beginArray(2); w.writeUInt(4); w.beginArray(1); w.beginArray(0); }),
         "multilinestring part missing its path", "UatAnchor::fromCbor"},
        {"parts count beyond the input", anchorWithGeom([](auto& w) { w.beginArray(2); w.writeUInt(5); w.writeHead(4, 1u << 30); }),
         nullptr, "Cbor::Reader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = UatAnchor::fromCbor(c.bytes);
        if (c.where == nullptr) {
            ASSERT_TRUE(r) << r.error().message;
            EXPECT_TRUE(r->geometry.isEmpty());
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, ErrorCode::Parse);
        if (c.message) {
            EXPECT_EQ(r.error().message, c.message);
        }
        EXPECT_EQ(r.error().where, c.where);
    }

    auto polygon = UatAnchor::fromCbor(kindOnly(2));
    EXPECT_EQ(polygon->geometry.kind(), Geom::Kind::Polygon);
    auto noGeom = UatAnchor::fromCbor(mapOf(1, [](auto& w) { w.writeText("siruta"); w.writeText("1"); }));
    ASSERT_TRUE(noGeom);
    EXPECT_EQ(noGeom->geometry, Geom::Geometry(Geom::Kind::Polygon, {}));
    EXPECT_EQ(noGeom->siruta, "1");

    // Only the first vertex of a point's first ring counts; the rest is read and dropped.
    auto point = UatAnchor::fromCbor(anchorWithGeom([](auto& w) {
        w.beginArray(2);
        w.writeUInt(0);
        w.beginArray(2);
        for (int part = 0; part < 2; ++part) {
            w.beginArray(1);
            w.beginArray(2);
            for (int v = 0; v < 2; ++v) {
                w.beginArray(2);
                w.writeDouble(part * 10 + v);
                w.writeDouble(1);
            }
        }
    }));
    ASSERT_TRUE(point) << point.error().message;
    EXPECT_EQ(point->geometry, Geom::Geometry::fromPoint({0, 1}));
}

// Outside bytes: every cut of a valid record fails as a decoding error, without reading past the
// end of what it was given.
TEST(ProjectRecords, everyTruncatedRecordFailsCleanly) {
    UatAnchor a;
    a.geometry = Geom::Geometry(Geom::Kind::MultiPolygon, {Geom::Part{Geom::Ring{{0, 0}, {1, 0}, {1, 1}}}});
    a.siruta = "1";
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<bool(std::span<const std::uint8_t>)> decodes;
    } cases[] = {
        {"pins", ProjectPins::toCbor(fullPins()), [](auto b) { return ProjectPins::fromCbor(b).has_value(); }},
        {"compliance anchor", ComplianceAnchor::toCbor({"f", "c", "s"}),
         [](auto b) { return ComplianceAnchor::fromCbor(b).has_value(); }},
        {"uat anchor", UatAnchor::toCbor(a), [](auto b) { return UatAnchor::fromCbor(b).has_value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.decodes(c.bytes));
        for (std::size_t n = 0; n < c.bytes.size(); ++n) {
            // A heap copy of exactly n bytes, so that a read past the end is caught by the sanitizers.
            std::vector<std::uint8_t> cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            cut.shrink_to_fit();
            EXPECT_FALSE(c.decodes(cut)) << n << " bytes";
        }
    }
}

// The records are plain CBOR for any reader.
TEST(ProjectRecords, pythonCbor2ReadsTheRecords) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("cbor2"));
    QV::Test::TempDir dir;
    UatAnchor a;
    a.geometry = Geom::Geometry::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 0}}});
    a.siruta = "54975";
    const auto pins = ProjectPins::toCbor(fullPins());
    const auto anchor = UatAnchor::toCbor(a);
    QV::Test::writeFile(dir / "pins", std::string(pins.begin(), pins.end()));
    QV::Test::writeFile(dir / "anchor", std::string(anchor.begin(), anchor.end()));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " -c \"import cbor2,sys; p=cbor2.load(open(sys.argv[1],'rb')); "
                                            "a=cbor2.load(open(sys.argv[2],'rb')); "
                                            "print(p['projectGuid'].hex(), p['localitateUat'], p['v'], a['geom'], a['siruta'])\" '" +
                                       (dir / "pins").string() + "' '" + (dir / "anchor").string() + "'",
                                   &out),
              0);
    EXPECT_EQ(out, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff Cluj-Napoca 1 [2, [[[[0.0, 0.0], [10.0, 0.0], [10.0, 10.0], [0.0, 0.0]]]]] 54975\n");
}

}  // namespace
}  // namespace QV::Core::Model
