#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/SchemaModel.hpp"

namespace QV::Core::Model {
namespace {

SchemaLayer layer(std::string name) {
    SchemaLayer l;
    l.name = std::move(name);
    return l;
}

TEST(SchemaModel, findLayerIgnoresAsciiCaseOnly) {
    const SchemaModel model({layer("PlanSpatial"), layer("ZonaReglementareSuplimentara"), layer("Zonă"),
                             layer("zonareglementaresuplimentara")},
                            "");
    struct Case {
        const char* name;
        int index;  // -1: none
    } cases[] = {
        {"zonareglementaresuplimentara", 1},  // the first match wins
        {"ZONAREGLEMENTARESUPLIMENTARA", 1},
        {"PlanSpatial", 0},
        {"PlanSpatia", -1},    // one byte shorter
        {"PlanSpatialX", -1},  // one byte longer
        {"ZONă", 2},           // non-ASCII bytes compare as they are
        {"ZONĂ", -1},
        {"", -1},
    };
    const auto layers = model.layers();
    ASSERT_EQ(layers.size(), 4u);
    for (const auto& c : cases) {
        const SchemaLayer* found = model.findLayer(c.name);
        if (c.index < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            EXPECT_EQ(found, &layers[static_cast<std::size_t>(c.index)]) << c.name;
        }
    }
}

TEST(SchemaModel, anEmptyModel) {
    const SchemaModel model;
    EXPECT_EQ(model.layers().size(), 0u);
    EXPECT_EQ(model.findLayer("PlanSpatial"), nullptr);
}

}  // namespace
}  // namespace QV::Core::Model
