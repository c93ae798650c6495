#include "api/Project.hpp"

#include <cstdio>

#include "HostFixture.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

using Bytes = std::vector<std::uint8_t>;

class ProjectFileTest : public HostTest {
protected:
    QV::Test::TempDir dir;

    // A model with something of every kind the file keeps.
    void populate() {
        ASSERT_EQ(kOk, step([&] {
                      const std::int32_t layer = makeLayer("QV · ZFPropusa", kLayerLocked);
                      if (Code c = host.attributes().createFolder(AttributeType::Layer, {"Quorvia", "Zonare"})) return c;
                      const Guid layerGuid = host.attributes().get(AttributeType::Layer, layer)->guid;
                      if (Code c = host.attributes().moveToFolder(AttributeType::Layer, {layerGuid}, {"Quorvia"})) return c;
                      auto z = zoneAt(0, 0, 10, true);
                      std::get<ZoneData>(z.body).name = "Zonă comerț și servicii";
                      std::get<ZoneData>(z.body).outline.arcs.push_back({2, 3, 0.25});
                      auto zone = host.elements().create(z);
                      if (!zone) return zone.error();
                      if (Code c = host.elements().setUserData(*zone, UserData{1, 0x5757, 0, {0xA7, 0x00, 0xFF}}))
                          return c;
                      auto line = *host.elements().defaults(ElementType::PolyLine);
                      std::get<PolylineData>(line.body).outline = Outline::fromRings({{{0, 0}, {1.1, 2.2}, {3, 0.1}}}, false);
                      std::get<PolylineData>(line.body).outline.vertexIds = {3, 1, 2, 3};
                      if (Code c = codeOf(host.elements().create(line))) return c;
                      auto pic = *host.elements().defaults(ElementType::Picture);
                      std::get<PictureData>(pic.body) = PictureData{{0, 0, 4, 3}, true, 5, "image/png", "ortofoto", {0x89, 'P', 'N', 'G'}};
                      if (Code c = codeOf(host.elements().create(pic))) return c;
                      auto obj = *host.elements().defaults(ElementType::Object);
                      std::get<ObjectData>(obj.body).position = {1e6 / 3, -2.5};
                      if (Code c = codeOf(host.elements().create(obj))) return c;
                      auto spot = *host.elements().defaults(ElementType::Hotspot);
                      std::get<HotspotData>(spot.body) = HotspotData{{-7.25, 1e5 / 7}, 3};
                      if (Code c = codeOf(host.elements().create(spot))) return c;
                      PropertyGroup g;
                      g.name = "Quorvia";
                      if (Code c = host.properties().createGroup(g)) return c;
                      ClassificationSystem sys;
                      sys.name = "MDLPA 904";
                      if (Code c = host.classifications().createSystem(sys)) return c;
                      ClassificationItem it;
                      it.system = sys.guid;
                      it.id = "Quorvia";
                      if (Code c = host.classifications().createItem(it)) return c;
                      PropertyDefinition d;
                      d.group = g.guid;
                      d.name = "Arie_ZF";
                      d.valueType = ValueType::Real;
                      d.availability = {it.guid};
                      if (Code c = host.properties().createDefinition(d)) return c;
                      if (Code c = host.classifications().classify(*zone, it.guid)) return c;
                      if (Code c = host.properties().setValue(*zone, d.guid,
                                                              PropertyValue{ValueStatus::Normal, {Value::ofReal(0.1 + 0.2)}}))
                          return c;
                      if (Code c = host.attributes().remove(AttributeType::Fill, 3)) return c;  // leaves a gap
                      OverrideRuleGroup og{{}, "Quorvia"};
                      if (Code c = host.overrides().createGroup(og)) return c;
                      OverrideRule rule;
                      rule.group = og.guid;
                      rule.name = "ZF10";
                      rule.style.surfaceColour = Colour{0.93, 0.18, 0.22};
                      rule.style.hiddenContours = SurfaceCategories{true, false};
                      if (Code c = host.overrides().createRule(rule)) return c;
                      if (Code c = codeOf(host.navigator().createLayout("Plansa 1", 3))) return c;
                      (void)layer;
                      return kOk;
                  }));
        ASSERT_TRUE(host.addOnObjects().create("Quorvia.Journal", Bytes{0, 1, 2, 255}).has_value());
        ASSERT_TRUE(host.addOnObjects().createUnique("Quorvia.Project").has_value());
        GeoLocation geo = *host.project().geoLocation();
        ASSERT_EQ(kOk, host.project().setSurveyPointLock(false));
        geo.eastings = 450100;
        geo.northings = 350000;
        geo.crsName = "EPSG:3844";
        ASSERT_EQ(kOk, host.project().setGeoLocation(geo));
        ASSERT_EQ(kOk, host.project().setDrawingScale(500));
    }
};

TEST_F(ProjectFileTest, saveOpenDumpIsByteIdentical) {
    populate();
    const std::string before = host.project().dump();
    const auto file = dir / "plan.qvp";
    ASSERT_EQ(kOk, host.project().saveAs(file));
    EXPECT_FALSE(host.project().untitled());

    Host other;
    ASSERT_EQ(kOk, other.project().open(file));
    EXPECT_EQ(before, other.project().dump());
    // And once more through a second save, to catch anything the reader drops.
    ASSERT_EQ(kOk, other.project().saveAs(dir / "again.qvp"));
    Host third;
    ASSERT_EQ(kOk, third.project().open(dir / "again.qvp"));
    EXPECT_EQ(before, third.project().dump());
}

TEST_F(ProjectFileTest, openedModelKeepsWorking) {
    populate();
    const auto file = dir / "plan.qvp";
    ASSERT_EQ(kOk, host.project().saveAs(file));
    Host other;
    ASSERT_EQ(kOk, other.project().open(file));
    EXPECT_FALSE(other.undo().canUndo());
    // Indices go on after the gap; names still collide; objects are found by name.
    Attribute fill;
    fill.type = AttributeType::Fill;
    fill.name = "Noua";
    ASSERT_EQ(kOk, other.undo().run("x", [&] { return other.attributes().create(fill); }));
    EXPECT_EQ(4, fill.index);
    EXPECT_EQ(kErrNoSuchAttribute, other.attributes().get(AttributeType::Fill, 3).error());
    EXPECT_FALSE(other.addOnObjects().findUnique("Quorvia.Project")->isNil());
    auto zones = other.elements().list(ElementType::Zone);
    ASSERT_EQ(1u, zones->size());
    EXPECT_EQ((Bytes{0xA7, 0x00, 0xFF}), other.elements().userData(zones->front())->bytes);
}

TEST_F(ProjectFileTest, sqliteCanReadTheFile) {
    populate();
    const auto file = dir / "plan.qvp";
    ASSERT_EQ(kOk, host.project().saveAs(file));
    const std::string py = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython("sqlite3"));
    std::string out;
    const std::string script = "import sqlite3,sys;c=sqlite3.connect(sys.argv[1]);"
                               "print(c.execute('pragma integrity_check').fetchone()[0]);"
                               "print(c.execute('select hex(user_data) from elements where type=17').fetchone()[0]);"
                               "print(c.execute('select count(*) from addon_objects').fetchone()[0])";
    ASSERT_EQ(0, QV::Test::runCommand(py + " -c \"" + script + "\" " + file.string(), &out));
    EXPECT_EQ("ok\nA700FF\n2\n", out);
}

TEST_F(ProjectFileTest, foreignOrMissingFilesAreRefusedAndLeaveTheModel) {
    populate();
    const std::string before = host.project().dump();
    const auto text = dir / "not-a-project.qvp";
    QV::Test::writeFile(text, "hello");
    EXPECT_NE(kOk, host.project().open(text));
    EXPECT_EQ(kErrFileIo, host.project().open(dir / "missing.qvp"));
    EXPECT_EQ(before, host.project().dump());
    EXPECT_EQ(kErrNoLocation, host.project().save());
}

TEST_F(ProjectFileTest, saveAndOpenRaiseProjectEvents) {
    std::vector<std::uint32_t> events;
    host.notifications().catchProjectEvents(0xFFFFFFFF, [&](std::uint32_t b) {
        events.push_back(b);
        return kOk;
    });
    const auto file = dir / "p.qvp";
    ASSERT_EQ(kOk, host.project().saveAs(file));
    ASSERT_EQ(kOk, host.project().open(file));
    host.loop().runPending();
    EXPECT_EQ((std::vector<std::uint32_t>{ProjectEvent::BeforeSave, ProjectEvent::Saved, ProjectEvent::Close,
                                          ProjectEvent::Open}),
              events);
}

}  // namespace
}  // namespace QV::Host
