#include <gtest/gtest.h>

#include "HostFixture.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Host;
using namespace QV::Host::TestHelpers;

namespace {

class ElementIdTextTest : public HostTest {};

TEST_F(ElementIdTextTest, theIdTextIsKeptThroughCreateChangeUndoAndTheProjectFile) {
    Element e = zoneAt(0, 0);
    e.idText = "7";
    Guid g;
    ASSERT_EQ(kOk, step([&] {
        auto r = host.elements().create(e);
        if (!r) return r.error();
        g = *r;
        return kOk;
    }));
    EXPECT_EQ("7", host.elements().get(g)->idText);

    Element changed = *host.elements().get(g);
    changed.idText = "12";
    ASSERT_EQ(kOk, step([&] { return host.elements().change(changed); }));
    EXPECT_EQ("12", host.elements().get(g)->idText);
    ASSERT_EQ(kOk, host.undo().undo());
    EXPECT_EQ("7", host.elements().get(g)->idText);

    QV::Test::TempDir dir;
    const auto file = dir.path() / "ids.qvp";
    ASSERT_EQ(kOk, host.project().saveAs(file));
    Host reopened;
    ASSERT_EQ(kOk, reopened.project().open(file));
    EXPECT_EQ("7", reopened.elements().get(g)->idText);
}

TEST_F(ElementIdTextTest, builtInObjectPartIsKnownByItsBuiltInIdentifier) {
    const auto main = host.library().builtInMainGuid(120);
    ASSERT_TRUE(main.has_value());
    const auto generic = host.library().get(*host.library().find("Generic Object"));
    EXPECT_EQ("{" + main->text() + "}", generic->unId.substr(0, 38));
    EXPECT_EQ(kErrBadIndex, codeOf(host.library().builtInMainGuid(121)));
}

}  // namespace
