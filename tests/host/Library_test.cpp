#include "api/Library.hpp"

#include "HostFixture.hpp"

namespace QV::Host {
namespace {

using TestHelpers::codeOf;
using TestHelpers::HostTest;

class LibraryTest : public HostTest {
protected:
    static LibraryPart routePart(std::string script) {
        LibraryPart p;
        p.name = "Quorvia Traseu vehicul";
        p.parentUnId = "{main}-{rev}";
        p.sections = {LibSection{"CTXT", {'x'}}, LibSection{"2DSC", std::vector<std::uint8_t>(script.begin(), script.end())},
                      LibSection{"PARD", {}}};
        LibParam n;
        n.name = "nNod";
        n.type = 1;
        n.number = 30;
        LibParam xs;
        xs.name = "arrX";
        xs.type = 2;
        xs.dim1 = 3;
        xs.numbers = {0, 1.5, 3};
        p.params = {n, xs};
        return p;
    }
};

TEST_F(LibraryTest, partsKeepTheirSectionsAndParameters) {
    Answer<std::int32_t> index;
    ASSERT_EQ(kOk, step([&] {
                  index = host.library().create(routePart("LINE2 0,0,1,1"));
                  return codeOf(index);
              }));
    EXPECT_EQ(*index, *host.library().find("Quorvia Traseu vehicul"));
    auto part = host.library().get(*index);
    ASSERT_TRUE(part.has_value());
    ASSERT_EQ(3u, part->sections.size());
    EXPECT_EQ("2DSC", part->sections[1].code);
    EXPECT_EQ(std::string("LINE2 0,0,1,1"), std::string(part->sections[1].bytes.begin(), part->sections[1].bytes.end()));
    EXPECT_EQ((std::vector<double>{0, 1.5, 3}), part->params[1].numbers);
    // A second part of the name is refused unless overwriting, which replaces it in place.
    EXPECT_EQ(kErrNameUsed, step([&] { return codeOf(host.library().create(routePart("A"))); }));
    host.library().setOverwrite(true);
    Answer<std::int32_t> again;
    ASSERT_EQ(kOk, step([&] {
                  again = host.library().create(routePart("B"));
                  return codeOf(again);
              }));
    EXPECT_EQ(*index, *again);
    EXPECT_EQ('B', host.library().get(*index)->sections[1].bytes[0]);
    EXPECT_EQ(kErrBadName, host.library().find("nope").error());
}

TEST_F(LibraryTest, noEmbeddedLibraryRefusesNewParts) {
    host.library().setEmbeddedLibraryAvailable(false);
    EXPECT_EQ(kErrNoLibrary, host.library().embeddedLibraryAvailable());
    EXPECT_EQ(kErrNoLibrary, step([&] { return codeOf(host.library().create(routePart("x"))); }));
    // Built-in parts are not in the embedded library and cannot be rewritten.
    auto builtIn = *host.library().get(*host.library().find("Coordinate Dimensions"));
    EXPECT_EQ(kErrRefused, step([&] { return host.library().update(builtIn); }));
}

TEST_F(LibraryTest, placedObjectsKeepTheirParameterList) {
    Answer<std::int32_t> index;
    ASSERT_EQ(kOk, step([&] {
                  index = host.library().create(routePart("x"));
                  return codeOf(index);
              }));
    Guid placed;
    ASSERT_EQ(kOk, step([&] {
                  auto e = *host.elements().defaults(ElementType::Object);
                  auto& o = std::get<ObjectData>(e.body);
                  o.libPart = *index;
                  o.params = host.library().get(*index)->params;
                  o.params[0].number = 12;
                  auto r = host.elements().create(e);
                  if (r) placed = *r;
                  return codeOf(r);
              }));
    const auto read = host.elements().get(placed);
    EXPECT_EQ(12, std::get<ObjectData>(read->body).params[0].number);
    EXPECT_EQ(3, std::get<ObjectData>(read->body).params[1].dim1);

    // Without a generator the object draws the rectangle of its size; with one, what it gives,
    // computed from the placed object's own parameters.
    auto plain = host.elements().primitives(placed);
    ASSERT_EQ(1u, plain->size());
    EXPECT_EQ(PrimitiveKind::Polyline, plain->front().kind);
    host.library().setGenerator("Quorvia Traseu vehicul", [](const Element& e, const LibraryPart&) {
        const auto& o = std::get<ObjectData>(e.body);
        std::vector<Primitive2D> out(static_cast<std::size_t>(o.params[0].number));
        for (auto& p : out) p.kind = PrimitiveKind::Text;
        return out;
    });
    EXPECT_EQ(12u, host.elements().primitives(placed)->size());
}

}  // namespace
}  // namespace QV::Host
