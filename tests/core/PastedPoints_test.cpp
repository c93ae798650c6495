#include "core/PastedPoints.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::PastedPoints;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// ASCII text as UTF-16 code units, optionally with a byte-order mark.
std::vector<std::uint8_t> utf16Ascii(const std::string& s, bool bigEndian, bool mark) {
    std::vector<std::uint8_t> out;
    auto unit = [&](std::uint16_t u) {
        out.push_back(std::uint8_t(bigEndian ? u >> 8 : u & 0xFF));
        out.push_back(std::uint8_t(bigEndian ? u & 0xFF : u >> 8));
    };
    if (mark) unit(0xFEFF);
    for (unsigned char c : s) unit(c);
    return out;
}

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char* kNoPoint = "Nu am găsit niciun punct: aștept trei numere pe rând (două coordonate și o cotă).";

}  // namespace

TEST(PastedPoints, parseNumberTokens) {
    struct Case {
        const char* token;
        std::optional<double> value;
        bool comma = false;
    } cases[] = {
        {"12", 12},      {"-3.5", -3.5},  {"+0,25", 0.25, true}, {".5", 0.5},     {",5", 0.5, true},
        {" \t7\r ", 7},  {"0.125", 0.125}, {"-0", 0.0},          {"5.", {}},      {"1e3", {}},
        {"1.234,5", {}}, {"12a", {}},     {"-", {}},             {"+", {}},       {"", {}},
        {"   ", {}},     {"1..2", {}},    {"--1", {}},           {"1 2", {}},     {"0x10", {}},
    };
    for (const auto& c : cases) {
        const auto n = parseNumber(c.token);
        ASSERT_EQ(n.has_value(), c.value.has_value()) << '"' << c.token << '"';
        if (!n) continue;
        EXPECT_DOUBLE_EQ(n->value, *c.value) << c.token;
        EXPECT_EQ(n->decimalComma, c.comma) << c.token;
    }
}

TEST(PastedPoints, splitTokensDropsEmptyPieces) {
    EXPECT_EQ(splitTokens("a;;b; ;c;", ';'), (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_EQ(splitTokens("1  2\t3", ' '), (std::vector<std::string_view>{"1", "2\t3"}));
    EXPECT_EQ(splitTokens(" x ,y", ','), (std::vector<std::string_view>{" x ", "y"}));
    EXPECT_TRUE(splitTokens("", ',').empty());
}

// One line on its own: the point it gives, or nothing (then it is a skipped line).
TEST(PastedPoints, singleLines) {
    struct Case {
        std::string line;
        std::optional<Point3> point;
        char separator = 0;
        bool comma = false;
    } cases[] = {
        {"345.10,512.20,101.5", Point3{345.1, 512.2, 101.5}, ','},
        {"345,10 512,20 101,5", Point3{345.1, 512.2, 101.5}, ' ', true},
        {"1,5,2", Point3{1, 5, 2}, ','},
        {"17;345.1;512.2;99", Point3{345.1, 512.2, 99}, ';'},
        {"P17;345.1;512.2;99", Point3{345.1, 512.2, 99}, ';'},
        {"Punct 17\t345,1\t512,2\t99", Point3{345.1, 512.2, 99}, '\t', true},
        {"  345.1   512.2  99 \r", Point3{345.1, 512.2, 99}, ' '},
        {"345.1;;512.2;;-1.5", Point3{345.1, 512.2, -1.5}, ';'},
        {"Nr;X;Y;Z", std::nullopt},
        {"345.1 512.2", std::nullopt},
        {"1 2 3 4 5", std::nullopt},
        {"P1 2 3 X", std::nullopt},            // a word after the numbers spoils the line
        {"345.1  512.2\t100", std::nullopt},  // one line, one separator
        // A height too long for a double is not finite: the line is skipped, not re-read.
        {"1;2;" + std::string(400, '9'), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string& line = c.line;
        auto alone = parsePastedPoints(line);
        if (!c.point) {
            ASSERT_FALSE(alone.has_value()) << line;
            auto withGood = parsePastedPoints(line + "\n1;2;3");
            ASSERT_TRUE(withGood.has_value()) << line;
            EXPECT_EQ(withGood->skippedLines, 1) << line;
            EXPECT_EQ(withGood->points.size(), 1u) << line;
            continue;
        }
        ASSERT_TRUE(alone.has_value()) << line;
        ASSERT_EQ(alone->points.size(), 1u) << line;
        EXPECT_DOUBLE_EQ(alone->points[0].x, c.point->x) << line;
        EXPECT_DOUBLE_EQ(alone->points[0].y, c.point->y) << line;
        EXPECT_DOUBLE_EQ(alone->points[0].z, c.point->z) << line;
        EXPECT_EQ(alone->separator, c.separator) << line;
        EXPECT_EQ(alone->decimalComma, c.comma) << line;
        EXPECT_EQ(alone->skippedLines, 0) << line;
    }
}

TEST(PastedPoints, wholeTexts) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t points;
        char separator;
        bool comma;
        std::int64_t skipped;
        double lowest, highest;
    } cases[] = {
        {"most lines decide the separator", "1,5;2,5;3\n1,5;2,5;4\n1 2 3", 3, ';', true, 0, 3, 4},
        {"a tie goes to the earlier separator", "1 2 3\n1;2;5", 2, ';', false, 0, 3, 5},
        {"a tie between comma and tab", "1\t2\t3\n1,2,3", 2, ',', false, 0, 3, 3},
        {"blank lines count as nothing", "\n  \t\n1 2 7\n\r\n", 1, ' ', false, 0, 7, 7},
        {"header and last line without a line feed", "Nr X Y Z\n1 10 20 -2\n2 11 21 5", 2, ' ', false, 1, -2, 5},
        {"CR LF reads like LF", "Nr X Y Z\r\n1 10 20 -2\r\n2 11 21 5\r\n", 2, ' ', false, 1, -2, 5},
    };
    for (const auto& c : cases) {
        auto r = parsePastedPoints(c.text);
        ASSERT_TRUE(r.has_value()) << c.name;
        EXPECT_EQ(r->points.size(), c.points) << c.name;
        EXPECT_EQ(r->separator, c.separator) << c.name;
        EXPECT_EQ(r->decimalComma, c.comma) << c.name;
        EXPECT_EQ(r->skippedLines, c.skipped) << c.name;
        EXPECT_EQ(r->lowestZ, c.lowest) << c.name;
        EXPECT_EQ(r->highestZ, c.highest) << c.name;
    }
}

TEST(PastedPoints, noPointIsNotFound) {
    for (std::string text : {"", "\n\n", "Nr;X;Y;Z\n1 2\n"}) {
        auto r = parsePastedPoints(text);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), Error(ErrorCode::NotFound, kNoPoint, "parsePastedPoints"));
    }
}

TEST(PastedPoints, decodeTextMarksAndUtf16) {
    const std::string text = "Nr;X;Y;Z\r\n1;345,1;512,2;99\r\n";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"UTF-8", bytesOf(text)},
        {"UTF-8 with mark", bytesOf("\xEF\xBB\xBF" + text)},
        {"UTF-16LE with mark", utf16Ascii(text, false, true)},
        {"UTF-16LE without mark", utf16Ascii(text, false, false)},
        {"UTF-16BE with mark", utf16Ascii(text, true, true)},
        {"UTF-16BE without mark", utf16Ascii(text, true, false)},
        {"UTF-16LE with an odd last byte", utf16Ascii(text, false, true) + std::vector<std::uint8_t>{0x41}},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeText(c.bytes), text) << c.name;
}

TEST(PastedPoints, decodeTextKeepsOtherBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"empty", "", ""},
        {"one byte", std::string(1, '\0'), std::string(1, '\0')},
        {"mark cut short", "\xEF\xBB", "\xEF\xBB"},
        {"Romanian UTF-8 stays", "Punct \xC8\x98" "1 2 3", "Punct \xC8\x98" "1 2 3"},
        // A few zero bytes do not make UTF-16.
        {"sparse zeros", std::string("ab\0cdefgh", 9), std::string("ab\0cdefgh", 9)},
        {"lone carriage returns", "1 2 3\r4 5 6\r\r\n7 8 9\r", "1 2 3\n4 5 6\n\r\n7 8 9\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeText(bytesOf(c.bytes)), c.text) << c.name;
}

TEST(PastedPoints, utf16Surrogates) {
    using B = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        B littleEndian;
        std::string utf8;
    } cases[] = {
        {"pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {"Romanian letter", {0x18, 0x02}, "\xC8\x98"},
        {"lone low surrogate", {0x00, 0xDE, 0x41, 0x00}, "\xEF\xBF\xBD" "A"},
        {"high surrogate before a letter", {0x3D, 0xD8, 0x41, 0x00}, "\xEF\xBF\xBD" "A"},
        {"high surrogate last", {0x41, 0x00, 0x3D, 0xD8}, "A\xEF\xBF\xBD"},
        {"odd last byte", {0x41, 0x00, 0x42}, "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16ToUtf8(c.littleEndian, false), c.utf8) << c.name;
        B big = c.littleEndian;
        for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
        EXPECT_EQ(utf16ToUtf8(big, true), c.utf8) << c.name;
    }
}

// iconv writes the UTF-16 files a surveyor's tools would.
TEST(PastedPoints, decodesIconvOutput) {
    QV_NEEDS(::QV::Test::missingProgram("iconv"));
    const std::string text = "Punct;Nord;Est;Cotă\r\nȘ1;512,20;345,10;101,5\r\n😀2;513,00;346,00;99\r\n";
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "utf8.txt", text);
    for (const char* encoding : {"UTF-16LE", "UTF-16BE", "UTF-16"}) {
        const auto out = dir / (std::string(encoding) + ".txt");
        ASSERT_EQ(QV::Test::runCommand("iconv -f UTF-8 -t " + std::string(encoding) + " " + (dir / "utf8.txt").string() +
                                       " > " + out.string()),
                  0);
        const auto bytes = QV::Test::readFile(out);
        EXPECT_EQ(decodeText(bytes), text) << encoding;
        auto r = parsePastedPoints(decodeText(bytes));
        ASSERT_TRUE(r.has_value()) << encoding;
        EXPECT_EQ(r->points.size(), 2u) << encoding;
        EXPECT_EQ(r->skippedLines, 1) << encoding;
    }
}

TEST(PastedPoints, guessAxisOrder) {
    const QV::Core::Map::Bbox box{400, 800, 500, 900};
    struct Case {
        const char* name;
        std::vector<Point3> points;
        double tolerance;
        std::int32_t order;
        std::int64_t swapped, asWritten;
    } cases[] = {
        {"north first", {{850, 450, 1}}, 20, NorthFirst, 1, 0},
        {"east first", {{450, 850, 1}, {460, 860, 1}}, 20, EastFirst, 0, 2},
        {"within the tolerance", {{520, 780, 1}}, 20, EastFirst, 0, 1},
        {"a negative tolerance counts as 0", {{501, 850, 1}}, -50, Undecided, 0, 0},
        {"nothing in the box", {{0, 0, 0}}, 200, Undecided, 0, 0},
        {"no points", {}, 200, Undecided, 0, 0},
        {"the majority decides", {{850, 450, 1}, {450, 850, 1}, {860, 460, 1}}, 0, NorthFirst, 2, 1},
    };
    for (const auto& c : cases) {
        const auto g = guessAxisOrder(c.points, box, c.tolerance);
        EXPECT_EQ(g.order, c.order) << c.name;
        EXPECT_EQ(g.swappedHits, c.swapped) << c.name;
        EXPECT_EQ(g.asWrittenHits, c.asWritten) << c.name;
    }
    // A point may count for both readings.
    const auto both = guessAxisOrder({{100, 200, 0}}, {0, 0, 1000, 1000}, 0);
    EXPECT_EQ(both.order, Undecided);
    EXPECT_EQ(both.swappedHits, 1);
    EXPECT_EQ(both.asWrittenHits, 1);
}

TEST(PastedPoints, planOrderAndBounds) {
    const std::vector<Point3> points{{850, 450, 1}, {-3, 7, 2}};
    EXPECT_EQ(toPlanOrder(points, NorthFirst), (std::vector<Point3>{{450, 850, 1}, {7, -3, 2}}));
    EXPECT_EQ(toPlanOrder(points, EastFirst), points);
    EXPECT_TRUE(toPlanOrder(points, Undecided).empty());
    EXPECT_EQ(bounds(points), (QV::Core::Map::Bbox{-3, 7, 850, 450}));
    EXPECT_EQ(bounds({}), (QV::Core::Map::Bbox{0, 0, 0, 0}));
}

// From a surveyor's UTF-16 file to plan coordinates.
TEST(PastedPoints, fileToPlanPoints) {
    const auto bytes = utf16Ascii("Nr\tX\tY\tZ\r\n1\t850,5\t450,25\t101,5\r\n2\t860\t460\t99,75\r\n", false, true);
    auto r = parsePastedPoints(decodeText(bytes));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->separator, '\t');
    EXPECT_TRUE(r->decimalComma);
    EXPECT_EQ(r->skippedLines, 1);
    EXPECT_EQ(r->lowestZ, 99.75);
    EXPECT_EQ(r->highestZ, 101.5);
    const auto guess = guessAxisOrder(r->points, {400, 800, 500, 900}, 200);
    ASSERT_EQ(guess.order, NorthFirst);
    EXPECT_EQ(toPlanOrder(r->points, guess.order), (std::vector<Point3>{{450.25, 850.5, 101.5}, {460, 860, 99.75}}));
}
