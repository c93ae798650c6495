#include "addon/scene/TextPaleta.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Limba.hpp"

namespace QV::AcBridge {
namespace {

// Ten pixels per character (lead bytes only): widths are easy to reason about.
struct CountingMeasure {
    std::vector<std::string> asked;
    MasuraText fn() {
        return [this](std::string_view t, FontPaleta) {
            asked.emplace_back(t);
            float n = 0;
            for (const char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 10.0f : 0.0f;
            return n;
        };
    }
};

TEST(ScurteazaTextul, cutsWholeCharactersAndDropsTrailingBlanks) {
    struct Case {
        const char* name;
        std::string text;
        float max;
        std::string expected;
        std::vector<std::string> asked;  // empty: not checked
    };
    const std::vector<Case> cases = {
        {"empty", "", 0, "", {}},
        {"fits", "abcd", 40, "abcd", {"abcd"}},
        {"blanks before the cut go", "ab  cd", 55, "ab…", {"ab  cd", "ab  c…", "ab…"}},
        {"multi-byte characters stay whole", "ăîșțâ", 35, "ăî…", {"ăîșțâ", "ăîșț…", "ăîș…", "ăî…"}},
        {"four-byte characters stay whole", "a😀😀b", 30, "a😀…", {}},
        {"nothing fits", "abc", 5, "…", {"abc", "ab…", "a…", "…"}},
        {"only blanks left", "   x", 15, "…", {}},
    };
    for (const auto& c : cases) {
        CountingMeasure m;
        EXPECT_EQ(c.expected, ScurteazaTextul(c.text, FontPaleta::Normal, c.max, m.fn())) << c.name;
        if (!c.asked.empty()) {
            EXPECT_EQ(c.asked, m.asked) << c.name;
        }
    }
}

TEST(TextDinEditare, turnsEveryCrIntoOneLineEnd) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\rc\r", "a\nb\nc\n"},
        {"\r\r\n", "\n\n"},
        {"fara", "fara"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(out, TextDinEditare(in)) << in;
}

TEST(TextDinEditare, cutsAt4000Utf16UnitsOnACharacterBoundary) {
    const std::string a3999(3999, 'a');
    std::string ro4000;
    for (int i = 0; i < 4000; ++i) ro4000 += "ă";
    const std::pair<std::string, std::string> cases[] = {
        {a3999 + "😀", a3999},               // the pair would make 4001 units
        {a3999 + "b😀", a3999 + "b"},
        {ro4000, ro4000},                     // two-byte characters are one unit each
        {ro4000 + "ă", ro4000},
        {std::string(4000, 'a') + "\r\n", std::string(4000, 'a')},  // counted after the line ends are turned
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(out, TextDinEditare(in)) << in.size();
}

TEST(TextPentruEditare, putsACrBeforeEveryLf) {
    EXPECT_EQ("a\r\nb", TextPentruEditare("a\nb"));
    EXPECT_EQ("a\r\r\nb", TextPentruEditare("a\r\nb"));
    EXPECT_EQ("\r\n\r\n", TextPentruEditare("\n\n"));
    EXPECT_EQ("", TextPentruEditare(""));
}

class LanguageGuard {
public:
    LanguageGuard() : old_(Limba::Curenta()) {}
    ~LanguageGuard() { Limba::Seteaza(old_); }

private:
    int old_;
};

TEST(TextDinTabel, answersByInterfaceLanguageOrTheKey) {
    LanguageGuard guard;
    const RandTabel tabel[] = {
        {"gata", "Gata", "Done"},
        {"anuleaza", "Anulează", "Cancel"},
        {"", "gol", "empty"},
        {"inchide", "Închide", "Close"},
    };
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ("Anulează", TextDinTabel(tabel, "anuleaza"));
    EXPECT_EQ("lipsa", TextDinTabel(tabel, "lipsa"));
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ("Cancel", TextDinTabel(tabel, "anuleaza"));
    EXPECT_EQ("Close", TextDinTabel(tabel, "inchide"));
    EXPECT_EQ("Gata ", TextDinTabel(tabel, "Gata "));
}

}  // namespace
}  // namespace QV::AcBridge
