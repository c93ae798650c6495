// The export service's own rules that need no project: how the calculated-field sync's skipped
// elements are summarised for the outcome. The exports themselves are tested through the routes
// (tests/addon/ui/RuteExport_test.cpp), over the application on the stand-in host.

#include "addon/export/ExportService.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/features/CalcSyncService.hpp"

namespace QV {
namespace {

TEST(ExportServiceCalcSkips, eachElementCountsOnceAndIsClassifiedByItsFirstEntry) {
    using Addon::Svc::CalcSyncIssue;
    auto el = [](std::uint8_t n) {
        AcBridge::AcGuid g{};
        g.bytes[0] = n;
        return g;
    };
    const std::vector<CalcSyncIssue> issues = {
        {el(1), 18, "Ana"},  {el(2), 18, "Ana"},   {el(1), 19, ""},     {el(3), 19, ""},
        {el(4), 21, "Cote"}, {el(5), 22, "Cote"},  {el(6), 22, ""},     {el(7), 18, ""},
        {el(8), 16, "x"},    {el(9), 18, "Bogdan"},
    };
    const auto s = Addon::Svc::summarizeCalcSkips(issues);
    EXPECT_EQ(9u, s.elements);
    EXPECT_EQ((std::vector<std::string>{"Ana", "Bogdan"}), s.heldBy);
    EXPECT_EQ((std::vector<std::string>{"Cote"}), s.layers);
    EXPECT_TRUE(s.offline);
    EXPECT_EQ(3u, s.other);
}

}  // namespace
}  // namespace QV
