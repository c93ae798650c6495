#include "addon/ui/Replies.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui {
namespace {

using nlohmann::json;

Core::Error eroare(std::uint16_t code, std::string message, std::string where = {}, std::optional<std::int32_t> native = {},
                   std::string subiect = {}) {
    return Core::Error(static_cast<Core::ErrorCode>(code), std::move(message), std::move(where), native, std::move(subiect));
}

struct Text {
    json reply;
    const char* expected;
};

std::vector<Text> builderCases() {
    return {
        {okReply(nullptr), R"({"data":null,"ok":true})"},
        {okReply(json::array()), R"({"data":[],"ok":true})"},
        {okReply(json{{"ha", 12.0}, {"p", 0.1}, {"mic", 1e-7}, {"mare", 1e16}}),
         R"({"data":{"ha":12.0,"mare":1e+16,"mic":1e-07,"p":0.1},"ok":true})"},
        {okReply(json{{"n", std::numeric_limits<std::uint64_t>::max()}, {"m", std::numeric_limits<std::int64_t>::min()}}),
         R"({"data":{"m":-9223372036854775808,"n":18446744073709551615},"ok":true})"},
        {okReply("Timișoara ăâîșț \t\n\x01 \"q\" \\"), R"({"data":"Timișoara ăâîșț \t\n\u0001 \"q\" \\","ok":true})"},
        {errorReply("E_INVALID", ""), R"({"error":{"code":"E_INVALID","message":""},"ok":false})"},
        {errorReplyFrom("E_INTERNAL", eroare(2, "x", "WorkingStore::openDir", 5)),
         R"({"error":{"code":"E_INTERNAL","message":"x","nativeCode":5,"where":"WorkingStore::openDir"},"ok":false})"},
        {errorReplyFrom("E_X", eroare(16, "gazda", "", -1, "Strat ZF")),
         R"({"error":{"code":"E_X","message":"gazda","nativeCode":-1,"subiect":"Strat ZF"},"ok":false})"},
        {errorReplyFrom("E_X", eroare(16, "m", "", std::numeric_limits<std::int32_t>::min())),
         R"({"error":{"code":"E_X","message":"m","nativeCode":-2147483648},"ok":false})"},
        {teamworkErrorReply(eroare(12, "nu")), R"({"error":{"code":"E_INTERNAL","message":"nu"},"ok":false})"},
        {teamworkErrorReply(eroare(18, "rezervat")),
         R"({"error":{"code":"E_TEAMWORK_LOCKED","message":"rezervat"},"ok":false})"},
        {teamworkOrErrorReply("E_TRASEU", eroare(21, "ascuns")),
         R"({"error":{"code":"E_LAYER_HIDDEN","message":"ascuns"},"ok":false})"},
        {teamworkOrErrorReply("E_TRASEU", eroare(9, "lipsa")), R"({"error":{"code":"E_TRASEU","message":"lipsa"},"ok":false})"},
        {platformErrorReply(2), R"({"error":{"code":"E_NIMBARA_RETEA","message":"Nimbara or dad-ivi unreachable"},"ok":false})"},
        {platformErrorReply(7), R"({"error":{"code":"E_NIMBARA_REFUZ","message":"Nimbara refused the request"},"ok":false})"},
    };
}

TEST(Replies, buildersWriteTheEnvelopeExactly) {
    for (const Text& t : builderCases()) EXPECT_EQ(t.expected, t.reply.dump());
}

TEST(Replies, codeTablesMapEveryKind) {
    struct Code {
        std::uint16_t code;
        const char* text;
    };
    for (const Code& c : {Code{9, "E_NOT_FOUND"}, {10, "E_CONFLICT"}, {12, "E_INVALID"}, {17, "E_TEAMWORK_FORBIDDEN"},
                          {18, "E_TEAMWORK_LOCKED"}, {19, "E_TEAMWORK_OFFLINE"}, {1, "E_INTERNAL"}, {11, "E_INTERNAL"},
                          {20, "E_INTERNAL"}, {21, "E_INTERNAL"}, {0, "E_INTERNAL"}})
        EXPECT_STREQ(c.text, codeOf(c.code)) << c.code;
    for (const Code& c : {Code{11, "E_TEAMWORK_SEND_CANCELLED"}, {17, "E_TEAMWORK_FORBIDDEN"}, {22, "E_LAYER_LOCKED"},
                          {12, "E_SAVE_FAILED"}})
        EXPECT_EQ(c.text, teamworkOrErrorReply("E_SAVE_FAILED", eroare(c.code, "m"))["error"]["code"]) << c.code;
    for (const Code& c : {Code{2, "retea"}, {3, "neconectat"}, {7, "ruta-lipsa"}, {11, "neconfigurat"},
                          {13, "bilet-expirat"}, {14, "cont-necunoscut"}, {0, "refuzat"}, {5, "refuzat"}})
        EXPECT_STREQ(c.text, ticketStateCode(c.code)) << c.code;
    for (int kind : {3, 5, 13, 14}) EXPECT_EQ("E_NIMBARA_CONT", platformErrorReply(kind)["error"]["code"]) << kind;
}

TEST(Replies, numbersAreGroupedWhateverTheValue) {
    struct Case {
        double value;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {-3, "0"},          {0, "0"},           {0.49, "0"},   {12, "12"},
        {999.5, "1.000"},   {1000, "1.000"},    {100000, "100.000"}, {1234567.4, "1.234.567"},
        {nan, "0"},         {-inf, "0"},        {inf, "9.223.372.036.854.775.807"},
        {1e300, "9.223.372.036.854.775.807"},   {9.2233720368547748e18, "9.223.372.036.854.774.784"},
    };
    // The process locale must not matter (a decimal comma, another grouping).
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    QV_NEEDS(::QV::Test::missingUnless(std::setlocale(LC_ALL, "ro_RO.UTF-8") != nullptr, "locale ro_RO.UTF-8"));
    for (const Case& c : cases) EXPECT_EQ(c.text, groupThousands(c.value)) << c.value;
    EXPECT_EQ(R"({"data":[0.1,12.0,1e-07,1e+16,-2.5],"ok":true})", okReply(json{0.1, 12.0, 1e-7, 1e16, -2.5}).dump());
    EXPECT_EQ("Zona are 150 ha, ortofotoul vine pe cel mult 100. Trage un cadru mai mic.", ortofotoSizeMessage(1.5));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Replies, orthophotoCoverageTexts) {
    const std::string none = "Aici nu avem ortofoto: zborul de 20 cm nu acopera toata tara.";
    const std::string twice = "Ortofotoul a venit incomplet de doua ori. Mai incearca peste cateva minute.";
    auto partial = [](const char* p) {
        return std::string("A venit doar ") + p + "% din ortofoto, si a doua oara la fel. Mai incearca.";
    };
    struct Case {
        double percent;
        std::string text;
    };
    const Case cases[] = {
        {0, none},
        {0.04, none},
        {0.05, partial("0")},
        {57.9, partial("57")},
        {100, partial("100")},
        {250, partial("100")},
        {1e300, partial("100")},
        {-1, twice},
        {std::numeric_limits<double>::quiet_NaN(), twice},
        {std::numeric_limits<double>::infinity(), twice},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, ortofotoCoverageMessage(c.percent)) << c.percent;
}

// What Python's json module makes of the product's reply texts: the same bytes.
TEST(Replies, textsEqualPythonsCanonicalDump) {
    QV_NEEDS(::QV::Test::missingPython(""));
    QV::Test::TempDir dir;
    std::string lines;
    const auto cases = builderCases();
    for (const Text& t : cases) {
        const std::string text = t.reply.dump();
        lines += QV::Test::hex(std::vector<unsigned char>(text.begin(), text.end())) + "\n";
    }
    QV::Test::writeFile(dir / "replies.txt", lines);
    QV::Test::writeFile(dir / "canon.py", R"PY(
import json, sys
for line in open(sys.argv[1]):
    text = bytes.fromhex(line.strip()).decode("utf-8")
    out = json.dumps(json.loads(text), sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    sys.stdout.buffer.write(out.encode("utf-8").hex().encode() + b"\n")
)PY");
    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(QV::Test::systemPython() + " '" + (dir / "canon.py").string() + "' '" +
                                          (dir / "replies.txt").string() + "'",
                                      &out));
    std::istringstream in(out);
    std::size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
        ASSERT_LT(i, cases.size());
        std::string bytes;
        for (std::size_t k = 0; k + 1 < line.size(); k += 2) bytes.push_back(static_cast<char>(std::stoi(line.substr(k, 2), nullptr, 16)));
        EXPECT_EQ(cases[i].reply.dump(), bytes);
    }
    EXPECT_EQ(cases.size(), i);
}

}  // namespace
}  // namespace QV::Addon::Ui
