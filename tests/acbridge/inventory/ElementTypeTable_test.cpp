#include "acbridge/inventory/ElementTypeTable.hpp"

#include <gtest/gtest.h>

namespace QV::AcBridge {
namespace {

TEST(ElementTypeTable, namesAndIdentifiersMapBothWays) {
    struct Case {
        const char* name;
        std::int32_t id;
    } cases[] = {{"Wall", 1},     {"Roof", 9},     {"Zone", 17},    {"Line", 19},         {"PolyLine", 20},
                 {"Drawing", 30}, {"Shell", 43},   {"Opening", 72}, {"ExternalElem", 150}};
    for (const auto& c : cases) {
        auto id = elementTypeFromName(c.name);
        ASSERT_TRUE(id.has_value()) << c.name;
        EXPECT_EQ(c.id, *id) << c.name;
        EXPECT_EQ(c.name, TypeNameFromId(c.id).value_or("")) << c.id;
    }
    EXPECT_EQ(73u, ElementTypeTable().size());
    EXPECT_FALSE(TypeNameFromId(73).has_value());
    EXPECT_FALSE(TypeNameFromId(0).has_value());
}

TEST(ElementTypeTable, unknownNameListsEverySupportedName) {
    for (const char* name : {"wall", "", "Wall "}) {
        auto id = elementTypeFromName(name);
        ASSERT_FALSE(id.has_value()) << name;
        EXPECT_EQ(Core::ErrorCode::Invalid, id.error().code);
        EXPECT_EQ("ProjectInventoryImpl::readElements", id.error().where);
        EXPECT_EQ(
            std::string("unknown element type \"") + name +
                "\" -- supported: Wall,Column,Beam,Window,Door,Object,Lamp,Slab,Roof,Mesh,Dimension,RadialDimension,"
                "LevelDimension,AngleDimension,Text,Label,Zone,Hatch,Line,PolyLine,Arc,Circle,Spline,Hotspot,CutPlane,"
                "Camera,CamSet,Group,SectElem,Drawing,Picture,Detail,Elevation,InteriorElevation,Worksheet,Hotlink,"
                "CurtainWall,CurtainWallSegment,CurtainWallFrame,CurtainWallPanel,CurtainWallJunction,"
                "CurtainWallAccessory,Shell,Skylight,Morph,ChangeMarker,Stair,Riser,Tread,StairStructure,Railing,"
                "RailingToprail,RailingHandrail,RailingRail,RailingPost,RailingInnerPost,RailingBaluster,RailingPanel,"
                "RailingSegment,RailingNode,RailingBalusterSet,RailingPattern,RailingToprailEnd,RailingHandrailEnd,"
                "RailingRailEnd,RailingToprailConnection,RailingHandrailConnection,RailingRailConnection,"
                "RailingEndFinish,BeamSegment,ColumnSegment,Opening,ExternalElem",
            id.error().message);
    }
}

}  // namespace
}  // namespace QV::AcBridge
