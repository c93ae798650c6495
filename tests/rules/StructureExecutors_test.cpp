#include "ExecTestSupport.hpp"

namespace QV::Rules::ExecTest {
namespace {

Core::Model::SchemaModel templateSchema() {
    using Core::Model::SchemaColumn;
    using Core::Model::SchemaLayer;
    const auto layer = [](std::string name, std::string geometry, std::vector<std::string> columns) {
        SchemaLayer l;
        l.name = std::move(name);
        l.geometryType = std::move(geometry);
        for (auto& c : columns) {
            SchemaColumn column;
            column.name = std::move(c);
            l.columns.push_back(std::move(column));
        }
        return l;
    };
    return Core::Model::SchemaModel({layer("PlanSpatial", "MultiPolygon", {"SIRUTA", "UAT"}), layer("ZFPropusa", "MULTIPOLYGON", {"Cod_ZF"}),
                                     layer("RLU", "", {"Cod", "POT", "CUT"})},
                                    "");
}

TEST(StructureExecutors, templateRulesAgainstTheSchema) {
    const auto schema = templateSchema();
    Inputs in;
    in.schema = &schema;
    struct Case {
        int type;
        std::string formula;
        json value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {16, "", "3", "Pass|"},
        {16, "", "03", "Pass|"},
        {16, "", "7", "Fail|layer count 3 != 7"},
        {16, "", 3, "Error|rule 16 valoare_regula is not an integer layer count"},
        {16, "", " 3", "Error|rule 16 valoare_regula is not an integer layer count"},
        {16, "", "+3", "Error|rule 16 valoare_regula is not an integer layer count"},
        {17, "", "zfpropusa", "Pass|"},
        {17, "", "Zone", "Fail|missing layer Zone"},
        {17, "", 5, "Fail|missing layer -"},
        {18, "RLU", "3", "Pass|"},
        {18, "rlu", "2", "Fail|rlu column count 3 != 2"},
        {18, "Nope", "x", "Fail|missing layer Nope"},
        {18, "RLU", "x", "Error|rule 18 valoare_regula is not an integer column count"},
        {19, "PLANSPATIAL", "siruta, UAT", "Pass|"},
        {19, "PlanSpatial", "SIRUTA, Judet, fid, Judet", "Fail|PlanSpatial missing columns: Judet, fid, Judet"},
        {19, "PlanSpatial", 4, "Pass|"},
        {22, "RLU", "anything", "Pass|"},
        {22, "Nope", "anything", "Fail|missing layer Nope"},
        {28, "ZFPropusa", nullptr, "Pass|"},
        {28, "RLU", nullptr, "Fail|RLU declares no geometry column"},
        {30, "PlanSpatial", "MULTIPOLYGON", "Pass|"},
        {30, "ZFPropusa", "POLYGON", "Fail|ZFPropusa geometry MULTIPOLYGON != POLYGON"},
        {30, "ZFPropusa", 1, "Fail|ZFPropusa geometry MULTIPOLYGON != -"},
    };
    for (const auto& c : cases) {
        const auto o = run(nullptr, in, c.type, c.formula, c.value);
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected) << c.type << " " << c.formula << " " << c.value.dump();
    }
    Inputs none;
    for (int type : {16, 17, 18, 19, 22, 28, 30})
        EXPECT_EQ(run(nullptr, none, type, "RLU", "1").message, "no template schema pinned for rule " + std::to_string(type));
}

}  // namespace
}  // namespace QV::Rules::ExecTest
