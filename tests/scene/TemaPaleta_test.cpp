#include "addon/scene/TemaPaleta.hpp"

#include <gtest/gtest.h>

#include "api/Drawing.hpp"

namespace QV::AcBridge {
namespace {

TEST(TemaPaleta, indexFollowsTheFixedOrder) {
    const TemaPaleta dark = TemaIntunecata();
    const TemaPaleta light = TemaLuminoasa();
    EXPECT_EQ((Culoare{43, 44, 46}), dark[0]);
    EXPECT_EQ((Culoare{255, 255, 255}), light[0]);
    EXPECT_EQ(&dark.fundalEticheta, &dark[34]);
    EXPECT_EQ(&dark.textEticheta, &dark[35]);
    EXPECT_EQ((Culoare{235, 200, 143}), dark[41]);
    EXPECT_EQ((Culoare{107, 67, 0}), light[41]);
    EXPECT_EQ((Culoare{160, 94, 0}), light.avertizare);
}

TEST(TemaPaleta, mediaColoursAreAlikeInBothSetsAndFieldTextFollowsMainText) {
    for (const TemaPaleta& t : {TemaIntunecata(), TemaLuminoasa()}) {
        EXPECT_EQ(t.text, t.textCamp);
        EXPECT_EQ(t.textSecundar, t.textCampSecundar);
    }
    for (std::size_t i = 0; i < TemaPaleta::kNumarCulori; ++i) {
        const bool media = i >= 27 && i <= 38;
        EXPECT_EQ(media, TemaIntunecata()[i] == TemaLuminoasa()[i]) << i;
    }
}

TEST(TemaPaleta, currentThemeFollowsTheHostsDarkMode) {
    Host::setDarkMode(true);
    EXPECT_EQ(TemaIntunecata(), TemaCurenta());
    Host::setDarkMode(false);
    EXPECT_EQ(TemaLuminoasa(), TemaCurenta());
}

}  // namespace
}  // namespace QV::AcBridge
