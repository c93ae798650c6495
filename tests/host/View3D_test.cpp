#include "api/View3D.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "HostFixture.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

// Width and height from a PNG's IHDR chunk.
std::pair<int, int> pngSize(const std::vector<unsigned char>& b) {
    if (b.size() < 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
    auto be = [&](std::size_t at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    return {be(16), be(20)};
}

class View3DTest : public HostTest {
protected:
    QV::Test::TempDir dir;

    Guid wall() {
        Guid g;
        EXPECT_EQ(kOk, step([&] {
                      auto e = *host.elements().defaults(ElementType::Wall);
                      std::get<WallData>(e.body) = WallData{{0, 0}, {10, 0}, 0.3};
                      auto r = host.elements().create(e);
                      if (r) g = *r;
                      return codeOf(r);
                  }));
        return g;
    }
};

TEST_F(View3DTest, bodiesFollowElementGeometry) {
    const Guid z = makeZone(0, 0, 10, true);
    const Guid w = wall();
    auto zb = host.view3D().body(z);
    ASSERT_TRUE(zb.has_value());
    EXPECT_EQ(16u, zb->vertices.size());   // 8 plan vertices, bottom and top
    EXPECT_EQ(10u, zb->faces.size());      // bottom, top and 8 sides
    EXPECT_EQ(24u, zb->edges.size());
    // The top face has two rings: an edge reference list with one 0 between them.
    const auto& top = zb->faces[1];
    EXPECT_EQ(1, std::count(top.edges.begin(), top.edges.end(), 0));
    EXPECT_DOUBLE_EQ(1, zb->normals[static_cast<std::size_t>(top.normal - 1)].z);
    auto wb = host.view3D().body(w);
    ASSERT_TRUE(wb.has_value());
    EXPECT_EQ(6u, wb->faces.size());
    double zMax = 0;
    for (const auto& v : wb->vertices) zMax = std::max(zMax, v.z);
    EXPECT_DOUBLE_EQ(3, zMax);

    Guid line;
    ASSERT_EQ(kOk, step([&] {
                  auto e = *host.elements().defaults(ElementType::Line);
                  std::get<LineData>(e.body) = LineData{{0, 0}, {1, 0}, 1, 1};
                  auto r = host.elements().create(e);
                  if (r) line = *r;
                  return codeOf(r);
              }));
    EXPECT_EQ(kErrWrongType, host.view3D().body(line).error());
    EXPECT_EQ(2u, host.view3D().bodies()->size());
}

TEST_F(View3DTest, pictureHasTheWindowSize) {
    makeZone(0, 0, 10, true);
    wall();
    ASSERT_EQ(kOk, host.view3D().fit());
    struct Case {
        std::int16_t w, h;
    } sizes[] = {{640, 360}, {3840, 2160}, {1, 1}};
    std::vector<std::pair<std::filesystem::path, std::string>> fileSays;  // what `file` must find
    for (const auto& c : sizes) {
        Window3D win = host.view3D().window();
        win.width = c.w;
        win.height = c.h;
        ASSERT_EQ(kOk, host.view3D().setWindow(win));
        const auto png = dir / ("w" + std::to_string(c.w) + ".png");
        ASSERT_EQ(kOk, host.view3D().saveImage(png, ImageFormat::Png));
        const std::pair<int, int> expected{c.w, c.h};
        EXPECT_EQ(expected, pngSize(QV::Test::readFile(png)));
        fileSays.emplace_back(png, std::to_string(c.w) + " x " + std::to_string(c.h));
    }
    const auto jpg = dir / "live.jpg";
    ASSERT_EQ(kOk, host.view3D().saveImage(jpg, ImageFormat::Jpeg));
    fileSays.emplace_back(jpg, "JPEG");
    EXPECT_EQ(kErrBadParameter, host.view3D().setWindow(Window3D{0, 32001, 10, 0, {}}));
    EXPECT_EQ(kErrFileIo, host.view3D().saveImage(dir / "missing" / "x.png", ImageFormat::Png));

    // `file` reads each picture's header itself.
    QV_NEEDS(::QV::Test::missingProgram("file"));
    for (const auto& [picture, words] : fileSays) {
        std::string out;
        ASSERT_EQ(0, QV::Test::runCommand("file -b '" + picture.string() + "'", &out)) << out;
        EXPECT_NE(std::string::npos, out.find(words)) << picture << ": " << out;
    }
}

TEST_F(View3DTest, theModelIsVisibleInThePicture) {
    // A zone seen from above fills the middle of the picture with its category colour.
    makeZone(-5, -5, 10);
    Camera3D cam = host.view3D().camera();
    cam.position = {0, -0.001, 40};
    cam.target = {0, 0, 0};
    ASSERT_EQ(kOk, host.view3D().setCamera(cam, false));
    ASSERT_EQ(kOk, host.view3D().setWindow(Window3D{0, 100, 100, 0, {}}));
    const auto png = dir / "top.png";
    ASSERT_EQ(kOk, host.view3D().saveImage(png, ImageFormat::Png));
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    // Decode with Python's zlib to read the centre pixel and a corner pixel.
    const std::string script =
        "import sys,zlib,struct\n"
        "b=open(sys.argv[1],'rb').read();i=8;d=b''\n"
        "while i<len(b):\n"
        " n=struct.unpack('>I',b[i:i+4])[0];t=b[i+4:i+8]\n"
        " if t==b'IDAT': d+=b[i+8:i+8+n]\n"
        " i+=12+n\n"
        "raw=zlib.decompress(d);w=100;s=w*3+1;rows=[];prev=bytearray(s-1)\n"
        "for y in range(100):\n"
        " f=raw[y*s];line=bytearray(raw[y*s+1:(y+1)*s])\n"
        " for x in range(len(line)):\n"
        "  a=line[x-3] if x>=3 else 0;up=prev[x];c=prev[x-3] if x>=3 else 0\n"
        "  if f==1: line[x]=(line[x]+a)&255\n"
        "  elif f==2: line[x]=(line[x]+up)&255\n"
        "  elif f==3: line[x]=(line[x]+(a+up)//2)&255\n"
        "  elif f==4:\n"
        "   p=a+up-c;pa=abs(p-a);pb=abs(p-up);pc=abs(p-c)\n"
        "   line[x]=(line[x]+(a if pa<=pb and pa<=pc else (up if pb<=pc else c)))&255\n"
        " rows.append(line);prev=line\n"
        "print(tuple(rows[50][150:153]),tuple(rows[0][0:3]))\n";
    const auto scriptFile = dir / "px.py";
    QV::Test::writeFile(scriptFile, script);
    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(py + " " + scriptFile.string() + " " + png.string(), &out));
    // The zone category is light grey (0.8): lit from above it is not the sky's blue.
    int r = 0, g = 0, b = 0, sr = 0, sg = 0, sb = 0;
    ASSERT_EQ(6, std::sscanf(out.c_str(), "(%d, %d, %d) (%d, %d, %d)", &r, &g, &b, &sr, &sg, &sb)) << out;
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
    EXPECT_LT(sr, sb);  // the corner shows the sky
}

TEST_F(View3DTest, projectionSwitchNeedsTheFlagAndCanBeHeldParallel) {
    Camera3D cam = host.view3D().camera();
    ASSERT_TRUE(cam.perspective);
    cam.perspective = false;
    ASSERT_EQ(kOk, host.view3D().setCamera(cam, false));
    EXPECT_TRUE(host.view3D().camera().perspective);
    ASSERT_EQ(kOk, host.view3D().setCamera(cam, true));
    EXPECT_FALSE(host.view3D().camera().perspective);
    host.view3D().setStayParallel(true);
    cam.perspective = true;
    EXPECT_EQ(kOk, host.view3D().setCamera(cam, true));
    EXPECT_FALSE(host.view3D().camera().perspective);
    cam.viewCone = 0;
    EXPECT_EQ(kErrBadParameter, host.view3D().setCamera(cam, true));
}

TEST_F(View3DTest, windowsAndZoom) {
    EXPECT_EQ(WindowKind::FloorPlan, host.view3D().currentWindow());
    ASSERT_EQ(kOk, host.view3D().switchWindow(WindowKind::Model3D));
    EXPECT_EQ(WindowKind::Model3D, host.view3D().currentWindow());
    ASSERT_EQ(kOk, host.view3D().zoom(Box{-1, -1, 11, 5}));
    EXPECT_EQ((Box{-1, -1, 11, 5}), host.view3D().lastZoom());
    EXPECT_EQ(kErrBadParameter, host.view3D().zoom(Box{0, 0, 0, 0}));
    makeZone(0, 0, 10);
    ASSERT_EQ(kOk, host.view3D().zoomToFit());
    EXPECT_EQ((Box{-1, -1, 11, 11}), host.view3D().lastZoom());
}

}  // namespace
}  // namespace QV::Host
