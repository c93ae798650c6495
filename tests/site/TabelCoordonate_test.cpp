// The sheet coordinate table: cells, blocks, capacity, the note for too many points, the point
// markers and the word wrap of the notes.

#include <gtest/gtest.h>

#include "site/TabelCoordonate.hpp"

namespace QV::Site {
namespace {

Core::InventarCoordonate::TabelInventar content(int rows, std::string title = "RO 1") {
    Core::InventarCoordonate::TabelInventar t;
    t.nume = std::move(title);
    t.titlu = "Inventar de coordonate (Stereo 70)";
    t.capete = {"Nr.", "X (N)", "Y (E)", "D(i,i+1)"};
    for (int i = 0; i < rows; ++i) t.randuri.push_back({std::to_string(i + 1), "x", "y", "d"});
    t.linieArie = "S = 1.00 mp";
    t.perimetru = "4.00";
    t.nota = "Note";
    return t;
}

std::vector<PunctTabel> points(int n) {
    std::vector<PunctTabel> p;
    for (int i = 0; i < n; ++i) p.push_back({i + 1, 500000.0 + i, 300000.0 + (i % 2)});
    return p;
}

const TextPlansa* find(const DesenTabelCoordonate& d, const std::string& text) {
    for (const auto& t : d.texte)
        if (t.text == text) return &t;
    return nullptr;
}

TEST(TabelCoordonate, aCellTextSitsInTheMiddleOfItsCellInPlacementOrder) {
    DesenTabelCoordonate d;
    const GeometrieRanduri rows{100.0, 0.45};
    const ParametriTabelCoordonate p;
    const PuneCelula pune{d, rows, p};
    std::string text = "12";
    pune(0, text, 10.0, 12.0);
    pune(1, text, 12.0, 10.0);  // edges swapped: same x
    pune(2, "", 10.0, 12.0);    // nothing
    pune(2, " ", 10.0, 12.0);   // a blank is a text
    text = "changed";
    ASSERT_EQ(d.texte.size(), 3u);
    EXPECT_EQ(d.texte[0], (TextPlansa{{11.0, 100.0 - 0.225}, "12", 2.5}));
    EXPECT_EQ(d.texte[1], (TextPlansa{{11.0, 100.0 - 0.675}, "12", 2.5}));
    EXPECT_EQ(d.texte[2].text, " ");
}

TEST(TabelCoordonate, rowsFillBlocksUpToTheCapacityAndBeyondItOnlyTheNoteIsLeft) {
    const ParametriTabelCoordonate p;  // 1:100
    struct Case {
        int rows;
        bool withTitle;
        std::int32_t blocks;
        bool drawn;
    };
    const Case cases[] = {{1, true, 1, true},    {52, true, 1, true},   {53, true, 2, true},
                          {52, false, 1, true},  {53, false, 2, true},  {312, true, 6, true},
                          {313, true, 0, false}, {313, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + (c.withTitle ? " titled" : ""));
        const auto d = AsazaTabelCoordonate(points(c.rows), true, content(c.rows, c.withTitle ? "RO 1" : ""), p);
        EXPECT_EQ(d.capacitate, 312);
        EXPECT_EQ(d.blocuri, c.blocks);
        EXPECT_EQ(d.desenat, c.drawn);
        if (!c.drawn) {
            ASSERT_EQ(d.texte.size(), 1u);
            EXPECT_TRUE(d.marcaje.empty());
            EXPECT_TRUE(d.segmente.empty());
            EXPECT_EQ(d.texte[0].text, "Conturul are 313 puncte, prea multe pentru un tabel pe planșă (încap 312). "
                                       "Coordonatele sunt în fișierul de lângă plan.");
            continue;
        }
        EXPECT_EQ(d.marcaje.size(), static_cast<std::size_t>(c.rows));
        // The first data row sits under the headings: row 3 with a title, row 2 without.
        const double top = 500000.0 + (c.rows - 1);
        const TextPlansa* first = find(d, "1");
        ASSERT_TRUE(first);
        EXPECT_DOUBLE_EQ(first->loc.y, top - ((c.withTitle ? 3 : 2) + 0.5) * 0.45);
        // The closing row and the note come once, in the last block.
        const TextPlansa* area = find(d, "S = 1.00 mp");
        ASSERT_TRUE(area);
        const double blockWidth = (72.0 + 4.0) * 0.1;
        const double left = 300000.0 + (c.rows > 1 ? 1 : 0) + 0.8;
        EXPECT_DOUBLE_EQ(area->loc.x, left + (c.blocks - 1) * blockWidth + (10 + 22 + 22) * 0.1 / 2);
    }
    // Nothing to lay out: the defaults.
    const auto none = AsazaTabelCoordonate({}, true, content(0), p);
    EXPECT_TRUE(none.marcaje.empty() && none.texte.empty() && none.segmente.empty());
    EXPECT_EQ(none.blocuri, 0);
    EXPECT_TRUE(none.desenat);
    EXPECT_EQ(none.capacitate, 0);
    EXPECT_EQ(AsazaTabelCoordonate(points(3), false, content(3), p).capacitate, 0);
}

TEST(TabelCoordonate, markersCrossEachPointWithItsNumberAwayFromTheCentre) {
    ParametriTabelCoordonate p;
    p.scara = 500;  // a millimetre is half a metre
    // The centre of the three points coincides with the middle one.
    const std::vector<PunctTabel> pts = {{1, 100, 0}, {2, 100, 10}, {3, 100, 20}};
    const auto d = AsazaTabelCoordonate(pts, true, content(3), p);
    ASSERT_EQ(d.marcaje.size(), 3u);
    const auto& m = d.marcaje[1];
    EXPECT_EQ(m.orizontala, (SegmentPlansa{{9.5, 100}, {10.5, 100}}));
    EXPECT_EQ(m.verticala, (SegmentPlansa{{10, 99.5}, {10, 100.5}}));
    EXPECT_DOUBLE_EQ(m.locNumar.x, 10 + 1.3);  // to the right
    EXPECT_DOUBLE_EQ(m.locNumar.y, 100);
    EXPECT_EQ(m.textNumar, "2");
    EXPECT_DOUBLE_EQ(d.marcaje[0].locNumar.x, -1.3);  // away from the centre, westwards
    // At 1:500 a row is 2.25 m high and the first column 5 m wide: the number head is centred in it.
    const TextPlansa* head = find(d, "Nr.");
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->loc.x, 20 + 4.0 + 2.5);
    EXPECT_DOUBLE_EQ(head->loc.y, 100 - 2.5 * 2.25);
}

TEST(TabelCoordonate, notesWrapByCharactersNotBytes) {
    struct Case {
        const char* text;
        std::size_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"   ", 10, {}},
        {"ab cd ef", 5, {"ab cd", "ef"}},
        {"ăîș țâă", 7, {"ăîș țâă"}},  // 7 characters, 14 bytes
        {"a  b", 3, {"a b"}},
        {"abcdefgh xy", 4, {"abcdefgh", "xy"}},
        {"a b", 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RupeRanduri(c.text, c.width), c.lines);
    }
}

}  // namespace
}  // namespace QV::Site
