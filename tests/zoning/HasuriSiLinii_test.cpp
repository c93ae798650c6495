#include "zoning/HasuriSiLinii.hpp"

#include <gtest/gtest.h>

#include "zoning/Simbologie.hpp"

using namespace QV::Simbologie;

namespace {

const std::string kPrefix = "QV 1022 \xC2\xB7 ";

void expectSegments(const std::vector<Segment>& actual, const std::vector<Segment>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-9);
        EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-9);
        EXPECT_NEAR(actual[i].x2, expected[i].x2, 1e-9);
        EXPECT_NEAR(actual[i].y2, expected[i].y2, 1e-9);
    }
}

}  // namespace

TEST(HasuriSiLinii, hatchesOfTheSixKeys) {
    using Model = std::array<std::uint8_t, 8>;
    struct Case {
        std::string_view stil;
        std::string nume;
        std::vector<LinieHasura> linii;
        Model model;
    } cases[] = {
        {"hasura:diagonale", "hașură diagonală", {{45, 2, 0, 0}}, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}},
        {"hasura:verticale", "hașură verticală", {{90, 2, 0, 0}}, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
        {"hasura:orizontale", "hașură orizontală", {{0, 2, 0, 0}}, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
        {"hasura:grila", "grilă", {{0, 2, 0, 0}, {90, 2, 0, 0}}, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
        {"hasura:romburi", "romburi", {{45, 2, 0, 0}, {135, 2, 0, 0}}, {0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99}},
        {"hasura:buline", "buline", {{0, 2, 0.2, 1.8}}, {0x88, 0, 0, 0, 0x88, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stil);
        const auto h = HasuraDinStil(c.stil);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->stil, c.stil);
        EXPECT_EQ(h->nume, kPrefix + c.nume);
        EXPECT_EQ(h->linii, c.linii);
        EXPECT_EQ(h->model, c.model);
    }
}

TEST(HasuriSiLinii, otherKeysGiveNoHatch) {
    for (std::string_view stil : {"hasura:verticala", "umplere", "contur", "benzi", "linie:plina", "simbol:disc",
                                  "HASURA:GRILA", "hasura:", ""})
        EXPECT_FALSE(HasuraDinStil(stil)) << stil;
}

TEST(HasuriSiLinii, everyHatchStyleOfTheTableIsBuilt) {
    for (const Rand& r : Tabel()) {
        if (r.stil.starts_with("hasura:")) {
            EXPECT_TRUE(HasuraDinStil(r.stil)) << r.cheie;
        }
        if (r.stil.starts_with("linie:")) {
            EXPECT_TRUE(TipLinieDinStil(r.stil)) << r.cheie;
        }
        if (r.stilPropus.starts_with("linie:")) {
            EXPECT_TRUE(TipLinieDinStil(r.stilPropus)) << r.cheie;
        }
    }
}

TEST(HasuriSiLinii, fixedLineTypes) {
    struct Case {
        std::string_view stil;
        std::string nume;  // after the prefix; "-" for no name at all
        std::int32_t fel;
        double perioada, inaltime;
        std::vector<Liniuta> liniute;
        std::vector<Segment> segmente;
    } cases[] = {
        {"linie:plina", "-", 0, 0, 0, {}, {}},
        {"linie:intrerupta", "întreruptă", 1, 3, 0, {{2, 1}}, {}},
        {"linie:punct-linie", "punct-linie", 1, 6, 0, {{4, 1}, {0, 1}}, {}},
        {"linie:cu-x", "cu x", 2, 5, 1, {}, {{0, 0, 5, 0}, {2, -0.5, 3, 0.5}, {2, 0.5, 3, -0.5}}},
        {"linie:patratele", "cu pătrățele", 2, 5, 1, {},
         {{0, 0, 5, 0}, {2, -0.5, 3, -0.5}, {3, -0.5, 3, 0.5}, {3, 0.5, 2, 0.5}, {2, 0.5, 2, -0.5}}},
        {"linie:cale-ferata", "cale ferată", 2, 3, 1.2, {}, {{0, 0, 3, 0}, {1.5, -0.6, 1.5, 0.6}}},
        {"linie:tripla", "triplă", 2, 5, 1, {}, {{0, -0.5, 5, -0.5}, {0, 0, 5, 0}, {0, 0.5, 5, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stil);
        const auto t = TipLinieDinStil(c.stil);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->stil, c.stil);
        EXPECT_EQ(t->nume, c.nume == "-" ? std::string() : kPrefix + c.nume);
        EXPECT_EQ(t->fel, c.fel);
        EXPECT_EQ(t->perioada, c.perioada);
        EXPECT_EQ(t->inaltime, c.inaltime);
        EXPECT_EQ(t->liniute, c.liniute);
        EXPECT_EQ(t->segmente, c.segmente);
    }
    // The Romanian letters are the comma-below forms.
    EXPECT_EQ(TipLinieDinStil("linie:patratele")->nume, kPrefix + "cu p\xC4\x83tr\xC4\x83\xC8\x9B" "ele");
}

TEST(HasuriSiLinii, letteredLines) {
    // "LEA": width 3.8, lettering from 11.6, line end 11.0.
    auto lea = TipLinieDinStil("linie:plina:LEA");
    ASSERT_TRUE(lea);
    EXPECT_EQ(lea->nume, kPrefix + "LEA");
    EXPECT_EQ(lea->fel, 2);
    EXPECT_EQ(lea->perioada, 16);
    EXPECT_EQ(lea->inaltime, 1.6);
    EXPECT_TRUE(lea->liniute.empty());
    ASSERT_EQ(lea->segmente.size(), 1u + 2 + 4 + 3);
    expectSegments({lea->segmente[0]}, {{0, 0, 11.0, 0}});
    EXPECT_NEAR(lea->segmente[1].x1, 11.6, 1e-9);  // L
    EXPECT_NEAR(lea->segmente[3].x1, 13.0 + 1, 1e-9);  // E starts at (1, 0.8) of its box
    EXPECT_NEAR(lea->segmente[7].x1, 14.4, 1e-9);  // A

    // "T" dashed: lettering from 14.4, pieces up to the line end 13.8.
    auto t = TipLinieDinStil("linie:intrerupta:T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nume, kPrefix + "T întreruptă");
    expectSegments(t->segmente, {{0, 0, 2, 0},
                                 {3, 0, 5, 0},
                                 {6, 0, 8, 0},
                                 {9, 0, 11, 0},
                                 {12, 0, 13.8, 0},
                                 {14.4, 0.8, 15.4, 0.8},
                                 {14.9, 0.8, 14.9, -0.8}});

    // "G" solid: one line to 13.8, then the five strokes of G from 14.4.
    auto g = TipLinieDinStil("linie:plina:G");
    ASSERT_TRUE(g);
    expectSegments(g->segmente, {{0, 0, 13.8, 0},
                                 {15.4, 0.8, 14.4, 0.8},
                                 {14.4, 0.8, 14.4, -0.8},
                                 {14.4, -0.8, 15.4, -0.8},
                                 {15.4, -0.8, 15.4, 0},
                                 {15.4, 0, 14.9, 0}});

    // "LES" dashed: line end 11.0, so the last piece (9, 11) is whole and none starts at 12.
    auto les = TipLinieDinStil("linie:intrerupta:LES");
    ASSERT_TRUE(les);
    EXPECT_EQ(les->nume, kPrefix + "LES întreruptă");
    ASSERT_GE(les->segmente.size(), 4u);
    expectSegments({les->segmente.begin(), les->segmente.begin() + 4},
                   {{0, 0, 2, 0}, {3, 0, 5, 0}, {6, 0, 8, 0}, {9, 0, 11, 0}});
    EXPECT_EQ(les->segmente.size(), 4u + 2 + 4 + 5);
}

TEST(HasuriSiLinii, undrawableLettersOrEmptyLetteringGiveNothing) {
    for (std::string_view stil : {"linie:plina:PT", "linie:plina:lea", "linie:intrerupta:L1", "linie:plina:",
                                  "linie:intrerupta:", "linie:punctata", "simbol:patrat-plin:PT", "umplere", ""})
        EXPECT_FALSE(TipLinieDinStil(stil)) << stil;
}

TEST(HasuriSiLinii, lettersAppendOnlyForDrawableCapitals) {
    struct Case {
        char litera;
        std::size_t segmente;
    } cases[] = {{'A', 3}, {'E', 4}, {'G', 5}, {'L', 2}, {'S', 5}, {'T', 2},
                 {'a', 0}, {'P', 0}, {'1', 0}, {' ', 0}};
    for (const Case& c : cases) {
        std::vector<Segment> s{{9, 9, 9, 9}};
        EXPECT_EQ(SegmenteTipLinie(c.litera, 2.0, s), c.segmente > 0) << c.litera;
        EXPECT_EQ(s.size(), 1 + c.segmente) << c.litera;
    }
    std::vector<Segment> s;
    ASSERT_TRUE(SegmenteTipLinie('L', 2.0, s));
    expectSegments(s, {{2, 0.8, 2, -0.8}, {2, -0.8, 3, -0.8}});
}
