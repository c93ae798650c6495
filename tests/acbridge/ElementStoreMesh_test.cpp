#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ElementStoreCreateFixture.hpp"
#include "core/UserData.hpp"

namespace QV::Test::StoreCreate {
namespace {

using AcBridge::MeshSpec;
using AcBridge::PictureSpec;
using AcBridge::Point3;
using Core::ErrorCode;

const std::string kContext = "QV context \xC2\xB7 ";

void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// As much of a PNG as tells its size: the signature and the IHDR chunk.
std::vector<std::uint8_t> pngOf(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    be32(b, width);
    be32(b, height);
    b.push_back(8);  // bit depth
    b.push_back(2);  // colour type
    b.insert(b.end(), 3, 0);  // compression, filter and interlace methods
    be32(b, 0);                                            // CRC, not checked
    return b;
}

// The start of a baseline JPEG: SOI and a three-component frame header with the size.
std::vector<std::uint8_t> jpegOf(std::uint16_t width, std::uint16_t height) {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, std::uint8_t(height >> 8), std::uint8_t(height & 0xFF),
            std::uint8_t(width >> 8), std::uint8_t(width & 0xFF), 0x03, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9};
}

class MeshPictureTest : public StoreCreateTest {
protected:
    Core::Result<AcGuid> mesh(const MeshSpec& s) {
        return step([&] { return store.createMesh(s); });
    }
    Core::Result<AcGuid> picture(const PictureSpec& s) {
        return step([&] { return store.createPicture(s); });
    }

    static MeshSpec terrain() {
        MeshSpec s;
        s.name = "teren";
        s.boundary = {{0, 0, 100}, {20, 0, 101}, {20, 10, 102}, {0, 10, 103}};
        return s;
    }

    // A 1000 × 500 px orthophoto in a 200 m × 100 m box.
    static PictureSpec orthophoto() {
        PictureSpec s;
        s.name = "ortofoto";
        s.x0 = 500;
        s.y0 = 300;
        s.x1 = 700;
        s.y1 = 400;
        s.bytes = pngOf(1000, 500);
        s.mimeType = "image/png";
        s.title = "Ortofoto 2024";
        return s;
    }

    std::optional<Core::UserData> identityOf(const AcGuid& guid) {
        auto record = step([&] { return store.userData(guid); });
        if (!record) return std::nullopt;
        return *record;
    }
};

TEST_F(MeshPictureTest, meshKeepsItsOutlineHeightsAndLevelLines) {
    MeshSpec s = terrain();
    // Empty level lines repeat the end before them, and one at the start ends at 0.
    s.levelLines = {{}, {{1, 1, 100.5}, {2, 2, 101}, {3, 3, 101.5}}, {}, {{5, 5, 102}, {6, 6, 102.5}}};
    auto made = mesh(s);
    ASSERT_TRUE(made.has_value()) << made.error().where << " " << made.error().message;

    const auto e = element(*made);
    EXPECT_EQ(e.type, Host::ElementType::Mesh);
    EXPECT_EQ(attributeName(Host::AttributeType::Layer, e.layer), kContext + "teren");
    EXPECT_TRUE(AcBridge::StraturiDeContext::esteMarcat(e.layer));
    EXPECT_EQ(e.level, 0);

    const auto m = body<Host::MeshData>(*made);
    const std::vector<Host::Coord> ring{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}};
    ASSERT_EQ(m.outline.ringCount(), 1u);
    EXPECT_EQ(m.outline.ring(0), ring);
    // Entry 0 is no vertex; the closing vertex repeats the first one's height.
    EXPECT_EQ(m.heights, (std::vector<double>{0, 100, 101, 102, 103, 100}));

    const std::vector<Host::LevelPoint> points{{{1, 1, 100.5}, 1}, {{2, 2, 101}, 2}, {{3, 3, 101.5}, 3},
                                               {{5, 5, 102}, 4},   {{6, 6, 102.5}, 5}};
    EXPECT_EQ(m.levelPoints, points);
    EXPECT_EQ(m.levelEnds, (std::vector<std::int32_t>{0, 3, 3, 5}));

    // The stand-in's pens: 32 is the grey of 50 %, 48 the grey of 75 %, the nearest to
    // 128 and 180 of 255.
    EXPECT_EQ(m.contourPen, 32);
    EXPECT_EQ(m.sectionPen, 48);
    EXPECT_FALSE(m.overrideSurface);

    const auto identity = identityOf(*made);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->udVersion, 1);
    EXPECT_EQ(identity->schemaLayerId, "teren");
    EXPECT_EQ(identity->generation, 1u);
    EXPECT_NE(identity->featureUuid, Core::Uuid());
}

TEST_F(MeshPictureTest, heightsFollowCoordinatesNotPositions) {
    struct Case {
        const char* name;
        std::vector<Point3> boundary;
        // The height each outline coordinate must get, by its place.
        std::vector<Point3> expected;
    } cases[] = {
        {"clockwise boundary is turned round",
         {{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}},
         {{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}}},
        {"closing point with another height keeps the first one's",
         {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 7}},
         {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}},
    };
    for (const auto& c : cases) {
        MeshSpec s = terrain();
        s.boundary = c.boundary;
        auto made = mesh(s);
        ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().message;
        const auto m = body<Host::MeshData>(*made);
        ASSERT_EQ(m.heights.size(), m.outline.coords.size()) << c.name;
        EXPECT_EQ(m.heights[0], 0) << c.name;
        EXPECT_GT(Host::signedArea(m.outline.ring(0)), 0) << c.name << ": outline counter-clockwise";
        for (std::size_t i = 1; i < m.outline.coords.size(); ++i) {
            const auto& at = m.outline.coords[i];
            const auto want = std::find_if(c.expected.begin(), c.expected.end(),
                                           [&](const Point3& p) { return p.x == at.x && p.y == at.y; });
            ASSERT_NE(want, c.expected.end()) << c.name << ": coordinate " << i;
            EXPECT_EQ(m.heights[i], want->z) << c.name << ": coordinate " << i;
        }
    }
}

TEST_F(MeshPictureTest, meshTakesNothingOfTheToolMemoButItsSettings) {
    // A mesh tool whose last use left an outline, heights, level lines and a level behind.
    auto defaults = host.elements().defaults(Host::ElementType::Mesh);
    ASSERT_TRUE(defaults.has_value());
    defaults->level = 2.5;
    auto& d = std::get<Host::MeshData>(defaults->body);
    d.outline = Host::Outline::fromRings({{{0, 0}, {1, 0}, {1, 1}}});
    d.heights.assign(d.outline.coords.size(), 9);
    d.levelPoints = {{{0.5, 0.5, 9}, 1}};
    d.levelEnds = {1};
    ASSERT_EQ(Host::kOk, host.elements().setDefaults(*defaults));

    auto made = mesh(terrain());
    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_EQ(element(*made).level, 0);
    const auto m = body<Host::MeshData>(*made);
    EXPECT_TRUE(m.levelPoints.empty());
    EXPECT_TRUE(m.levelEnds.empty());
    EXPECT_EQ(m.outline.coords.size(), 6u);
    EXPECT_EQ(m.heights, (std::vector<double>{0, 100, 101, 102, 103, 100}));
}

TEST_F(MeshPictureTest, meshWithSurfaceOverridesItsSurface) {
    MeshSpec s = terrain();
    s.surface = AcBridge::SurfaceSpec{"QV teren", {90, 140, 60}};
    auto made = mesh(s);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    const auto m = body<Host::MeshData>(*made);
    EXPECT_TRUE(m.overrideSurface);
    EXPECT_EQ(attributeName(Host::AttributeType::Surface, m.surface), "QV teren");
    const auto surface = host.attributes().get(Host::AttributeType::Surface, m.surface);
    ASSERT_TRUE(surface.has_value());
    const auto colour = std::get<Host::SurfaceData>(surface->body).colour;
    EXPECT_NEAR(colour.g, 140 / 255.0, 1e-12);
}

TEST_F(MeshPictureTest, picturePlacesTheImageAsGiven) {
    auto made = picture(orthophoto());
    ASSERT_TRUE(made.has_value()) << made.error().where << " " << made.error().message;
    const auto e = element(*made);
    EXPECT_EQ(e.type, Host::ElementType::Picture);
    EXPECT_EQ(attributeName(Host::AttributeType::Layer, e.layer), kContext + "ortofoto");
    EXPECT_TRUE(AcBridge::StraturiDeContext::esteMarcat(e.layer));

    const auto p = body<Host::PictureData>(*made);
    EXPECT_EQ(p.box, (Host::Box{500, 300, 700, 400}));
    EXPECT_FALSE(p.flag);
    EXPECT_EQ(p.storageFormat, 5);
    EXPECT_EQ(p.mimeType, "image/png");
    EXPECT_EQ(p.name, "Ortofoto 2024");
    EXPECT_EQ(p.bytes, orthophoto().bytes);

    const auto identity = identityOf(*made);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->schemaLayerId, "ortofoto");
    EXPECT_EQ(identity->generation, 1u);

    // The caller's own record and flag are written as given.
    PictureSpec s = orthophoto();
    s.flag = true;
    Core::UserData given;
    given.schemaLayerId = "georef";
    given.generation = 4;
    s.userData = given;
    made = picture(s);
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(body<Host::PictureData>(*made).flag);
    EXPECT_TRUE(identityOf(*made) == given);
}

TEST_F(MeshPictureTest, pictureTextsKeepToTheHostLimits) {
    auto defaults = host.elements().defaults(Host::ElementType::Picture);
    ASSERT_TRUE(defaults.has_value());
    std::get<Host::PictureData>(defaults->body).name = "din unealta";
    ASSERT_EQ(Host::kOk, host.elements().setDefaults(*defaults));

    struct Case {
        const char* name;
        std::string title, mimeType;
        std::string wantName, wantMime;
    } cases[] = {
        {"no title keeps the tool's name", "", "image/png", "din unealta", "image/png"},
        // 254 letters and then "ș": the cut falls after it at 255 units.
        {"long title cut at 255 units", std::string(254, 't') + "\xC8\x99" + "rest", "image/png",
         std::string(254, 't') + "\xC8\x99", "image/png"},
        {"a % is data", "100% ortofoto %s", "image/png", "100% ortofoto %s", "image/png"},
        {"long MIME text cut at 127 bytes", "t", "image/png;" + std::string(200, 'x'), "t",
         "image/png;" + std::string(117, 'x')},
    };
    for (const auto& c : cases) {
        PictureSpec s = orthophoto();
        s.title = c.title;
        s.mimeType = c.mimeType;
        auto made = picture(s);
        ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().message;
        const auto p = body<Host::PictureData>(*made);
        EXPECT_EQ(p.name, c.wantName) << c.name;
        EXPECT_EQ(p.mimeType, c.wantMime) << c.name;
    }
}

// The storage format tells the host how to decode the data, so it follows the bytes; the MIME
// text is the caller's, or the bytes' own type when none is given.
TEST_F(MeshPictureTest, storageFormatFollowsTheBytes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string mimeType;
        std::int32_t wantFormat;
        std::string wantMime;
    } cases[] = {
        {"png", pngOf(1000, 500), "image/png", 5, "image/png"},
        {"png named in capitals", pngOf(1000, 500), "IMAGE/PNG", 5, "IMAGE/PNG"},
        {"png without a type", pngOf(1000, 500), "", 5, "image/png"},
        {"jpeg", jpegOf(1000, 500), "image/jpeg", 4, "image/jpeg"},
        {"jpeg without a type", jpegOf(1000, 500), "", 4, "image/jpeg"},
        {"jpeg named png", jpegOf(1000, 500), "image/png", 4, "image/png"},
    };
    for (const auto& c : cases) {
        PictureSpec s = orthophoto();
        s.bytes = c.bytes;
        s.mimeType = c.mimeType;
        auto made = picture(s);
        ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().message;
        const auto p = body<Host::PictureData>(*made);
        EXPECT_EQ(p.storageFormat, c.wantFormat) << c.name;
        EXPECT_EQ(p.mimeType, c.wantMime) << c.name;
    }
}

TEST_F(MeshPictureTest, pictureIsPlacedOnlyWhenItsBoxKeepsTheProportions) {
    struct Case {
        const char* name;
        double width, height;
        std::string refusal;  // empty: placed
    } cases[] = {
        {"same proportions", 200, 100, ""},
        {"0.4 % taller", 200, 100.4, ""},
        {"1 % taller", 200, 101,
         "Imaginea (1000x500 px) ar iesi turtita cu 1,0%: masuratorile ar fi gresite."},
        {"0.6 % wider", 201.2, 100,
         "Imaginea (1000x500 px) ar iesi turtita cu 0,6%: masuratorile ar fi gresite."},
    };
    for (const auto& c : cases) {
        PictureSpec s = orthophoto();
        s.x1 = s.x0 + c.width;
        s.y1 = s.y0 + c.height;
        const std::size_t before = elementCount();
        auto made = picture(s);
        if (c.refusal.empty()) {
            EXPECT_TRUE(made.has_value()) << c.name << ": " << made.error().message;
            continue;
        }
        ASSERT_FALSE(made.has_value()) << c.name;
        EXPECT_EQ(made.error().code, ErrorCode::Invalid) << c.name;
        EXPECT_EQ(made.error().message, c.refusal) << c.name;
        EXPECT_EQ(made.error().where, "ElementStoreImpl::createPicture") << c.name;
        EXPECT_EQ(elementCount(), before) << c.name;
    }
}

// Every refusal, of the request or of the host, leaves no element behind.
TEST_F(MeshPictureTest, failuresLeaveNoElementBehind) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto withBox = [](double x0, double y0, double x1, double y1) {
        PictureSpec s = orthophoto();
        s.x0 = x0;
        s.y0 = y0;
        s.x1 = x1;
        s.y1 = y1;
        return s;
    };
    auto withBytes = [](std::vector<std::uint8_t> bytes) {
        PictureSpec s = orthophoto();
        s.bytes = std::move(bytes);
        return s;
    };
    MeshSpec twoPoints = terrain();
    twoPoints.boundary.resize(2);
    MeshSpec onLockedLayer = terrain();
    onLockedLayer.name = "blocat";
    MeshSpec withSurface = terrain();
    withSurface.surface = AcBridge::SurfaceSpec{"QV teren", {90, 140, 60}};
    std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> cutPng = pngOf(1000, 500);
    cutPng.resize(20);

    const std::string box = "picture destBox needs x1>x0 and y1>y0";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<Core::Result<AcGuid>()> run;
        ErrorCode code;
        std::string where;
        std::string message;  // empty: not checked
    } cases[] = {
        {"mesh of two points", [] {}, [&] { return mesh(twoPoints); }, ErrorCode::Invalid,
         "ElementStoreImpl::createMesh", "mesh boundary needs at least 3 vertices"},
        {"mesh tool defaults refused", [&] { host.test().failNth("elements.defaults", 1, Host::kErrGeneral); },
         [&] { return mesh(terrain()); }, ErrorCode::HostApi, "createMesh/GetDefaults", ""},
        {"mesh surface refused", [&] { host.test().failNth("attributes.create", 2, Host::kErrRefused); },
         [&] { return mesh(withSurface); }, ErrorCode::HostApi, "EnsureSurfaceNamed", ""},
        {"mesh on a locked layer",
         [&] { makeLayer(kContext + "blocat", Host::kLayerLocked); }, [&] { return mesh(onLockedLayer); },
         ErrorCode::LayerLocked,
         "createMesh/Create", ""},
        {"mesh identity refused", [&] { host.test().failNth("elements.setUserData", 1, Host::kErrNotReserved); },
         [&] { return mesh(terrain()); }, ErrorCode::TeamworkLocked, "", ""},
        {"picture without bytes", [] {}, [&] { return picture(withBytes({})); }, ErrorCode::Invalid,
         "ElementStoreImpl::createPicture", "picture has no bytes"},
        {"picture box of no width", [] {}, [&] { return picture(withBox(0, 0, 0, 100)); }, ErrorCode::Invalid,
         "ElementStoreImpl::createPicture", box},
        {"picture box upside down", [] {}, [&] { return picture(withBox(0, 100, 200, 0)); }, ErrorCode::Invalid,
         "ElementStoreImpl::createPicture", box},
        {"picture box not a number", [] {}, [&] { return picture(withBox(0, 0, nan, 100)); }, ErrorCode::Invalid,
         "ElementStoreImpl::createPicture", box},
        {"picture box without end", [] {}, [&] { return picture(withBox(0, 0, inf, inf)); }, ErrorCode::Invalid,
         "ElementStoreImpl::createPicture", box},
        {"picture of a GIF", [] {}, [&] { return picture(withBytes(gif)); }, ErrorCode::Invalid,
         "imageSizeFromBytes", "Format necunoscut: masuram doar JPEG si PNG."},
        {"picture of a cut PNG", [] {}, [&] { return picture(withBytes(cutPng)); }, ErrorCode::Parse,
         "imageSizeFromBytes", ""},
        {"picture tool defaults refused", [&] { host.test().failNth("elements.defaults", 1, Host::kErrGeneral); },
         [&] { return picture(orthophoto()); }, ErrorCode::HostApi, "createPicture/GetDefaults", ""},
        {"picture create refused", [&] { host.test().failNth("elements.create", 1, Host::kErrRefused); },
         [&] { return picture(orthophoto()); }, ErrorCode::HostApi, "createPicture/Create", ""},
        {"picture identity refused", [&] { host.test().failNth("elements.setUserData", 1, Host::kErrNotReserved); },
         [&] { return picture(orthophoto()); }, ErrorCode::TeamworkLocked, "", ""},
    };
    for (const auto& c : cases) {
        host.test().clearFaults();
        c.arrange();
        auto made = c.run();
        host.test().clearFaults();
        ASSERT_FALSE(made.has_value()) << c.name;
        EXPECT_EQ(made.error().code, c.code) << c.name << ": " << made.error().where << " " << made.error().message;
        if (!c.where.empty()) {
            EXPECT_EQ(made.error().where, c.where) << c.name;
        }
        if (!c.message.empty()) {
            EXPECT_EQ(made.error().message, c.message) << c.name;
        }
        EXPECT_EQ(elementCount(), 0u) << c.name;
    }
}

TEST_F(MeshPictureTest, meshesAndPicturesLeaveTheLastCreateReportAlone) {
    const std::vector<AcBridge::DroppedRing> rings{{0, 1, 4, 2, "atinge conturul"}};
    store.setLastCreateReport(rings, 3);
    MeshSpec s = terrain();
    s.boundary.resize(2);
    (void)mesh(s);
    ASSERT_TRUE(mesh(terrain()).has_value());
    ASSERT_TRUE(picture(orthophoto()).has_value());
    EXPECT_EQ(store.lastDroppedRings(), rings);
    EXPECT_EQ(store.lastCreateFixCount(), 3u);
}

}  // namespace
}  // namespace QV::Test::StoreCreate
