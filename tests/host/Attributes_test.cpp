#include "api/Attributes.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class AttributesTest : public HostTest {
protected:
    Attribute make(AttributeType type, std::string name) {
        Attribute a;
        a.type = type;
        a.name = std::move(name);
        return a;
    }
};

TEST_F(AttributesTest, indicesStartAtOneAndKeepGaps) {
    auto a = make(AttributeType::ZoneCategory, "QV 1022 · ZF10");
    auto b = make(AttributeType::ZoneCategory, "QV 1022 · ZF11");
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(a); }));
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(b); }));
    EXPECT_EQ(2, a.index);  // index 1 is the project's starting category
    EXPECT_EQ(3, b.index);
    ASSERT_EQ(kOk, step([&] { return host.attributes().remove(AttributeType::ZoneCategory, 2); }));
    auto c = make(AttributeType::ZoneCategory, "QV 1022 · ZF12");
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(c); }));
    EXPECT_EQ(4, c.index);
    EXPECT_EQ(3, *host.attributes().count(AttributeType::ZoneCategory));
    EXPECT_EQ(4, host.attributes().lastIndex(AttributeType::ZoneCategory));
    EXPECT_EQ(kErrNoSuchAttribute, host.attributes().get(AttributeType::ZoneCategory, 2).error());
    std::vector<std::int32_t> indices;
    const auto all = host.attributes().list(AttributeType::ZoneCategory);
    for (const auto& x : *all) indices.push_back(x.index);
    EXPECT_EQ((std::vector<std::int32_t>{1, 3, 4}), indices);
}

TEST_F(AttributesTest, aUsedNameAnswersTheExistingIndex) {
    auto a = make(AttributeType::Layer, "QV · ZFPropusa");
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(a); }));
    auto again = make(AttributeType::Layer, "QV · ZFPropusa");
    EXPECT_EQ(kErrNameUsed, step([&] { return host.attributes().create(again); }));
    EXPECT_EQ(a.index, again.index);
    // The same name in another type is free.
    auto fill = make(AttributeType::Fill, "QV · ZFPropusa");
    EXPECT_EQ(kOk, step([&] { return host.attributes().create(fill); }));
    // Renaming onto a used name is refused.
    auto renamed = *host.attributes().get(AttributeType::Layer, a.index);
    renamed.name = "Archicad Layer";
    EXPECT_EQ(kErrNameUsed, step([&] { return host.attributes().modify(renamed); }));
}

TEST_F(AttributesTest, lookUpByNameAndGuid) {
    auto s = make(AttributeType::Surface, "QV · teren");
    s.body = SurfaceData{0, 80, 60, 0, 0, 0, 0, {0.2, 0.4, 0.6}};
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(s); }));
    EXPECT_EQ(s.index, host.attributes().byName(AttributeType::Surface, "QV · teren")->index);
    EXPECT_EQ("QV · teren", host.attributes().byGuid(AttributeType::Surface, s.guid)->name);
    EXPECT_EQ(kErrNoSuchAttribute, host.attributes().byGuid(AttributeType::Layer, s.guid).error());
    EXPECT_EQ(kErrNoSuchAttribute, host.attributes().byName(AttributeType::Surface, "qv · teren").error());
    EXPECT_EQ((Colour{0.2, 0.4, 0.6}), std::get<SurfaceData>(host.attributes().byGuid(AttributeType::Surface, s.guid)->body).colour);
}

TEST_F(AttributesTest, deletingALayerDeletesItsElements) {
    const std::int32_t layer = makeLayer("QV context · parcele");
    Guid onLayer;
    ASSERT_EQ(kOk, step([&] {
                  auto e = zoneAt(0, 0);
                  e.layer = layer;
                  auto r = host.elements().create(e);
                  if (r) onLayer = *r;
                  return codeOf(r);
              }));
    const Guid other = makeZone(20, 0);
    ASSERT_EQ(kOk, step([&] { return host.attributes().remove(AttributeType::Layer, layer); }));
    EXPECT_FALSE(host.elements().exists(onLayer));
    EXPECT_TRUE(host.elements().exists(other));
    EXPECT_EQ(kErrRefused, step([&] { return host.attributes().remove(AttributeType::Layer, 1); }));
    ASSERT_EQ(kOk, host.undo().undo());
    EXPECT_TRUE(host.elements().exists(onLayer));
}

TEST_F(AttributesTest, foldersHoldAttributes) {
    auto a = make(AttributeType::Layer, "QV · ZFPropusa");
    a.folder = {"Quorvia", "Zonare"};
    ASSERT_EQ(kOk, step([&] { return host.attributes().create(a); }));
    auto root = host.attributes().folderContent(AttributeType::Layer, {});
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"Quorvia"}}), root->subfolders);
    EXPECT_EQ(1u, root->attributes.size());  // the built-in layer
    auto inner = host.attributes().folderContent(AttributeType::Layer, {"Quorvia", "Zonare"});
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ((std::vector<Guid>{a.guid}), inner->attributes);
    EXPECT_EQ(kErrBadName, host.attributes().folderContent(AttributeType::Layer, {"Nope"}).error());
    EXPECT_EQ(kErrBadName, host.attributes().folderContent(AttributeType::Fill, {"Quorvia"}).error());
    // Moving back to the root; an empty folder stays.
    ASSERT_EQ(kOk, step([&] { return host.attributes().moveToFolder(AttributeType::Layer, {a.guid}, {}); }));
    EXPECT_TRUE(host.attributes().folderContent(AttributeType::Layer, {"Quorvia", "Zonare"})->attributes.empty());
    EXPECT_EQ(kErrBadName, step([&] { return host.attributes().moveToFolder(AttributeType::Layer, {a.guid}, {"x"}); }));
    EXPECT_EQ(kErrBadName, step([&] { return host.attributes().createFolder(AttributeType::Layer, {"a", ""}); }));
}

TEST_F(AttributesTest, bodyMustFitTheType) {
    auto a = make(AttributeType::Layer, "x");
    a.body = FillData{};
    EXPECT_EQ(kErrWrongType, step([&] { return host.attributes().create(a); }));
    auto empty = make(AttributeType::Layer, "");
    EXPECT_EQ(kErrBadName, step([&] { return host.attributes().create(empty); }));
}

TEST_F(AttributesTest, startingAttributesCoverWhatTheAddOnLooksFor) {
    // A solid and an empty fill, a solid and a dashed line type, a zone category and pens.
    auto fills = *host.attributes().list(AttributeType::Fill);
    auto kindOf = [](const Attribute& a) { return std::get<FillData>(a.body).kind; };
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](auto& f) { return kindOf(f) == 2; }));
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](auto& f) { return kindOf(f) == 3; }));
    auto lines = *host.attributes().list(AttributeType::Line);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return std::get<LineTypeData>(l.body).kind == 1; }));
    EXPECT_EQ(1, *host.attributes().count(AttributeType::ZoneCategory));
    auto pens = host.attributes().get(AttributeType::PenTable, host.project().settings().currentPenTable);
    ASSERT_TRUE(pens.has_value());
    EXPECT_EQ(255u, std::get<PenTableData>(pens->body).pens.size());
}

}  // namespace
}  // namespace QV::Host
