// What a viewer of the model relies on: the element changes after a revision, the project's
// unsaved-changes mark, the add-on's icon resources and alerts shown by the host program.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "HostFixture.hpp"
#include "support/TestSupport.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

bool holds(const std::vector<Guid>& list, const Guid& g) { return std::find(list.begin(), list.end(), g) != list.end(); }

class PlanFeedTest : public HostTest {
protected:
    void SetUp() override { ASSERT_EQ(kOk, host.project().newProject()); }
};

TEST_F(PlanFeedTest, changesSinceListsWhatChangedAfterTheRevision) {
    const Guid a = makeZone(0, 0);
    const Guid b = makeZone(20, 0);
    const std::uint64_t r0 = host.elements().changesSince(0).revision;

    // Nothing after the revision: nothing listed.
    PlanChanges none = host.elements().changesSince(r0);
    EXPECT_FALSE(none.reset);
    EXPECT_TRUE(none.changed.empty());
    EXPECT_TRUE(none.removed.empty());
    EXPECT_EQ(r0, none.revision);

    ASSERT_EQ(kOk, step([&] { return codeOf(host.elements().move(std::vector<Guid>{a}, Coord{1, 1})); }));
    ASSERT_EQ(kOk, step([&] { return host.elements().remove(std::vector<Guid>{b}); }));
    PlanChanges c = host.elements().changesSince(r0);
    EXPECT_EQ((std::vector<Guid>{a}), c.changed);
    EXPECT_EQ((std::vector<Guid>{b}), c.removed);
    EXPECT_FALSE(c.attributes);

    // Undo brings b back: listed as changed, no longer as removed.
    ASSERT_EQ(kOk, host.undo().undo());
    PlanChanges u = host.elements().changesSince(c.revision);
    EXPECT_TRUE(holds(u.changed, b));
    EXPECT_TRUE(u.removed.empty());

    // A step that fails puts its element back; the viewer still looks at it again.
    const std::uint64_t r1 = u.revision;
    EXPECT_NE(kOk, step([&] {
                  (void)host.elements().move(std::vector<Guid>{a}, Coord{5, 5});
                  return kErrGeneral;
              }));
    PlanChanges f = host.elements().changesSince(r1);
    EXPECT_TRUE(holds(f.changed, a));
    EXPECT_EQ(Coord(1, 1), std::get<ZoneData>(host.elements().get(a)->body).outline.coords[1]);

    // A layer's flags are an attribute change; a new project replaces everything.
    makeLayer("Ascuns", kLayerHidden);
    EXPECT_TRUE(host.elements().changesSince(f.revision).attributes);
    const std::uint64_t r2 = host.elements().changesSince(0).revision;
    ASSERT_EQ(kOk, host.project().newProject());
    EXPECT_TRUE(host.elements().changesSince(r2).reset);
    // A revision from the future (another host's) is not trusted either.
    EXPECT_TRUE(host.elements().changesSince(host.elements().changesSince(0).revision + 5).reset);
}

TEST_F(PlanFeedTest, modifiedFollowsStepsUndoAndSave) {
    ::QV::Test::TempDir dir;
    EXPECT_FALSE(host.project().modified());
    makeZone();
    EXPECT_TRUE(host.project().modified());
    ASSERT_EQ(kOk, host.project().saveAs(dir / "p.qvp"));
    EXPECT_FALSE(host.project().modified());
    // A step that changes nothing is no change.
    ASSERT_EQ(kOk, step([] { return kOk; }));
    EXPECT_FALSE(host.project().modified());
    ASSERT_EQ(kOk, host.undo().undo());
    EXPECT_TRUE(host.project().modified());
    ASSERT_EQ(kOk, host.project().open(dir / "p.qvp"));
    EXPECT_FALSE(host.project().modified());
}

TEST(HostIconResource, looksBesideTheAddOnSvgFirst) {
    ::QV::Test::TempDir dir;
    Host host;
    EXPECT_EQ(kErrBadIndex, host.iconResource(32425).error()) << "no add-on loaded";
    std::filesystem::create_directories(dir / "resources" / "icons");
    ::QV::Test::writeFile(dir / "resources" / "icons" / "32425.svg", "<svg/>");
    ::QV::Test::writeFile(dir / "resources" / "icons" / "32425.png", "png");
    ::QV::Test::writeFile(dir / "resources" / "icons" / "32426.png", "png");
    ::QV::Test::writeFile(dir / "resources" / "icons" / "32427.svg", std::string((1u << 20) + 1, ' '));
    host.setAddOnPath(dir / "libquorvia.so");

    struct Case {
        std::int32_t id;
        Code code;
        const char* mediaType;
        const char* bytes;
    } cases[] = {
        {32425, kOk, "image/svg+xml", "<svg/>"},
        {32426, kOk, "image/png", "png"},
        {32427, kErrFileIo, "", ""},
        {32428, kErrBadIndex, "", ""},
        {-1, kErrBadIndex, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto icon = host.iconResource(c.id);
        ASSERT_EQ(c.code, icon ? kOk : icon.error());
        if (!icon) continue;
        EXPECT_EQ(c.mediaType, icon->mediaType);
        EXPECT_EQ(std::string(c.bytes), std::string(icon->bytes.begin(), icon->bytes.end()));
    }
}

TEST(HostAlert, scriptedAnswerFirstThenThePresenter) {
    Host host;
    std::vector<std::string> shown;
    host.ui().setAlertPresenter([&](const AlertRequest& a) {
        shown.push_back(a.heading + "|" + a.text + "|" + a.button);
        return 7;
    });
    host.test().scriptAlertButton(2);
    EXPECT_EQ(2, host.ui().alert("Quorvia", "scripted", "OK"));
    EXPECT_EQ(7, host.ui().alert("Quorvia", "shown", "OK"));
    EXPECT_EQ((std::vector<std::string>{"Quorvia|shown|OK"}), shown);
    EXPECT_EQ(2u, host.ui().alerts().size());
    host.ui().setAlertPresenter({});
    EXPECT_EQ(1, host.ui().alert("Quorvia", "nobody", "OK"));
}

}  // namespace
}  // namespace QV::Host
