#include <gtest/gtest.h>

#include "api/Drawing.hpp"

namespace QV::Host {
namespace {

TEST(HostAppearance, darkModeIsOffAtStartAndFollowsTheSetting) {
    EXPECT_FALSE(isDarkMode());
    setDarkMode(true);
    EXPECT_TRUE(isDarkMode());
    setDarkMode(false);
    EXPECT_FALSE(isDarkMode());
}

}  // namespace
}  // namespace QV::Host
