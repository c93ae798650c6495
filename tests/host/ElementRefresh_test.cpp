#include "api/Elements.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::HostTest;

class ElementRefreshTest : public HostTest {};

// A refresh changes nothing, needs no undo step, is logged, and fails for a missing element or
// an injected fault.
TEST_F(ElementRefreshTest, refreshesExistingElementsOnly) {
    const Guid zone = makeZone();
    const auto before = host.elements().get(zone);
    host.test().clearCalls();

    EXPECT_EQ(kOk, host.elements().refresh(zone));
    EXPECT_EQ(before, host.elements().get(zone));
    EXPECT_EQ(1u, host.test().count("elements.refresh"));

    EXPECT_EQ(kErrNoSuchElement, host.elements().refresh(Guid{}));

    host.test().failNth("elements.refresh", 1, kErrGeneral);
    EXPECT_EQ(kErrGeneral, host.elements().refresh(zone));
    EXPECT_EQ(kOk, host.elements().refresh(zone));
}

}  // namespace
}  // namespace QV::Host
