#include "addon/scene/VedereImagine.hpp"

#include <gtest/gtest.h>

namespace QV::AcBridge {
namespace {

TEST(DreptunghiulImaginii, fitsZoomsAndPansWithinTheFrame) {
    const Dreptunghi cadru{10, 20, 200, 100};
    struct Case {
        const char* name;
        float zoom, panX, panY;
        std::int32_t imagine;
        Dreptunghi expected;
    };
    const Case cases[] = {
        {"unknown image keeps the frame", 1, 0.5f, 0.5f, 9, cadru},
        {"image of no size keeps the frame", 1, 0.5f, 0.5f, 3, cadru},
        {"wide image is centred vertically", 1, 0.5f, 0.5f, 1, {10, 45, 200, 50}},
        {"zoom below 1 counts as 1", 0.25f, 0.5f, 0.5f, 1, {10, 45, 200, 50}},
        {"zoomed image is centred on the pan point", 2, 0.5f, 0.5f, 1, {-90, 20, 400, 100}},
        {"pan 0 clamps to the frame's start", 2, 0, 0, 1, {10, 20, 400, 100}},
        {"pan 1 clamps to the frame's end", 2, 1, 1, 1, {-190, 20, 400, 100}},
        {"tall image is centred horizontally", 1, 0.5f, 0.5f, 2, {85, 20, 50, 100}},
    };
    for (const auto& c : cases) {
        StareVedereImagine stare;
        stare.zoom = c.zoom;
        stare.panX = c.panX;
        stare.panY = c.panY;
        stare.dimensiuni = {{1, {400, 100}}, {2, {100, 200}}, {3, {0, 100}}};
        const Dreptunghi r = DreptunghiulImaginii(stare, cadru, c.imagine);
        EXPECT_FLOAT_EQ(c.expected.x, r.x) << c.name;
        EXPECT_FLOAT_EQ(c.expected.y, r.y) << c.name;
        EXPECT_FLOAT_EQ(c.expected.latime, r.latime) << c.name;
        EXPECT_FLOAT_EQ(c.expected.inaltime, r.inaltime) << c.name;
    }
}

}  // namespace
}  // namespace QV::AcBridge
