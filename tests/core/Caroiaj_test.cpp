#include "core/Caroiaj.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/TestSupport.hpp"

using namespace QV::Core;
using namespace QV::Core::Caroiaj;
using QV::Core::Map::Bbox;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMaxI64 = std::numeric_limits<std::int64_t>::max();
// 2^32 crosses per side: a product that wraps to exactly 0 in 64 bits.
const Bbox kWrapsToZero{0, 0, 4294967295.0, 4294967295.0};
}  // namespace

TEST(Caroiaj, lists) {
    EXPECT_EQ(PasiStandard(), (std::vector<double>{1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000}));
    EXPECT_EQ(PasiMari(), (std::vector<double>{25, 50, 100, 200, 500}));
    EXPECT_EQ(&PasiStandard(), &PasiStandard());  // built once and shared
}

TEST(Caroiaj, distanceToNextMultiple) {
    struct Case {
        double v, step, distance;
    } cases[] = {
        {100, 25, 0},          {101, 25, 24},   {-1, 25, 1},        {100 + 1e-10, 25, 0},
        {100 - 1e-6, 25, 1e-6}, {0.5, 1, 0.5},  {587700.43, 25, 24.57}, {-26.5, 10, 6.5},
        {5, 0, 0},             {5, -25, 0},     {kNaN, 25, 0},      {kInf, 25, 0},
        {5, kNaN, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DistantaPanaLaMultiplu(c.v, c.step), c.distance, 1e-7) << c.v << " step " << c.step;
}

TEST(Caroiaj, crossCount) {
    struct Case {
        const char* name;
        Bbox box;
        double step;
        std::int64_t crosses;
    } cases[] = {
        {"both edges count", {0, 0, 100, 100}, 25, 25},
        {"no multiple inside", {1, 1, 24, 24}, 25, 0},
        {"maximum below minimum", {100, 100, 0, 0}, 25, 0},
        {"a point on a multiple", {50, 50, 50, 50}, 25, 1},
        {"a point off the multiples", {51, 50, 51, 50}, 25, 0},
        {"columns but no rows", {0, 1, 100, 24}, 25, 0},
        {"Stereo 70 box", {587000.4, 326000.2, 588000.4, 327000.2}, 100, 100},
        {"edge within the slack", {0, 0, 100 - 1e-10, 100 - 1e-10}, 25, 25},
        {"zero step", {0, 0, 100, 100}, 0, 0},
        {"negative step", {0, 0, 100, 100}, -25, 0},
        {"NaN step", {0, 0, 100, 100}, kNaN, 0},
        {"NaN corner", {kNaN, 0, 100, 100}, 25, 0},
        // Far too many crosses: the count saturates instead of wrapping below the caps.
        {"product past 64 bits", kWrapsToZero, 1, kMaxI64},
        {"huge rectangle", {0, 0, 1e300, 1e300}, 1, kMaxI64},
        {"tiny step", {0, 0, 1, 1}, 1e-300, kMaxI64},
        {"infinite rectangle", {0, 0, kInf, kInf}, 25, kMaxI64},
    };
    for (const auto& c : cases) EXPECT_EQ(NumarCruci(c.box, c.step), c.crosses) << c.name;
}

TEST(Caroiaj, frameAroundBoxes) {
    struct Case {
        const char* name;
        std::vector<Bbox> boxes;
        std::optional<Bbox> frame;
    } cases[] = {
        {"point-sized box", {{10.5, 20.5, 10.5, 20.5}}, Bbox{10, 20, 11, 21}},
        {"whole-metre point", {{10, 20, 10, 20}}, Bbox{10, 20, 11, 21}},
        {"union rounded outwards", {{1.2, 2.7, 3.1, 4}, {-0.5, 3, 2, 5.5}}, Bbox{-1, 2, 4, 6}},
        {"boxes with a non-finite value are skipped", {{kNaN, 0, 1, 1}, {5, 5, 6.5, 7}, {0, 0, kInf, 1}},
         Bbox{5, 5, 7, 7}},
        {"every box holds a NaN", {{kNaN, 0, 1, 1}, {0, kNaN, 1, 1}}, std::nullopt},
        {"no boxes", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Cadru(c.boxes), c.frame) << c.name;
}

TEST(Caroiaj, stepFromScale) {
    struct Case {
        double scale, cm, step;
    } cases[] = {
        {500, 10, 50},   {1000, 10, 100}, {2500, 10, 250}, {100000, 10, 2000}, {3000, 10, 500},
        {1, 10, 1},      {500, 4, 20},    {0, 10, 0},      {-500, 10, 0},      {500, 0, 0},
        {kNaN, 10, 0},   {kInf, 10, 0},   {500, kInf, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PasMinimDupaScara(c.scale, c.cm), c.step) << c.scale << " " << c.cm;

    struct Explicit {
        double scale, step, result;
    } explicitCases[] = {
        {500, 30, 30}, {500, 0, 50}, {500, -5, 50}, {500, kNaN, 50}, {500, kInf, 50}, {0, 0, 0}, {0, 30, 30},
    };
    for (const auto& c : explicitCases) EXPECT_EQ(PasDupaScara(c.scale, c.step, 10), c.result) << c.step;
}

TEST(Caroiaj, allowedStepKeepsTheCrossCap) {
    const Bbox exactlyAtCap{0, 0, 399, 499};   // 400 × 500 crosses of 1 m
    const Bbox oneOverCap{0, 0, 2, 66666};     // 3 × 66667 crosses of 1 m
    const Bbox tooLargeFor500{0, 0, 250000, 250000};  // 501 × 501 crosses of 500 m
    ASSERT_EQ(NumarCruci(exactlyAtCap, 1), 200000);
    ASSERT_EQ(NumarCruci(oneOverCap, 1), 200001);
    struct Case {
        const char* name;
        Bbox box;
        double step, allowed;
    } cases[] = {
        {"exactly at the cap", exactlyAtCap, 1, 1},
        {"one over the cap takes the next large step", oneOverCap, 1, 25},
        {"an explicit step that fits is kept", {0, 0, 1000, 1000}, 30, 30},
        {"large steps are tried in order", {0, 0, 100000, 100000}, 10, 500},
        {"a step at 500 that does not fit", tooLargeFor500, 500, 0},
        {"nothing fits", tooLargeFor500, 100, 0},
        {"a wrapped count must not pass", kWrapsToZero, 1, 0},
        {"zero step", {0, 0, 10, 10}, 0, 0},
        {"NaN step", {0, 0, 10, 10}, kNaN, 0},
        {"infinite step", {0, 0, 10, 10}, kInf, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PasPermis(c.box, c.step), c.allowed) << c.name;
}

TEST(Caroiaj, labelStep) {
    struct Case {
        const char* name;
        Bbox box;
        double crossStep, scale, labelStep;
    } cases[] = {
        {"denser than the scale's crosses: 25 and 50 skipped", {0, 0, 1000, 1000}, 25, 1000, 100},
        {"the cross step itself", {0, 0, 100, 100}, 50, 500, 50},
        {"250 is not a multiple of 100", {0, 0, 10000, 10000}, 100, 500, 500},
        {"no standard multiple of 30", {0, 0, 1000, 1000}, 30, 500, 0},
        {"no scale: the cross step", {0, 0, 1000, 1000}, 100, 0, 100},
        {"too many labels at every step", kWrapsToZero, 1, 500, 0},
        {"zero step", {0, 0, 1000, 1000}, 0, 500, 0},
        {"NaN step", {0, 0, 1000, 1000}, kNaN, 500, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PasEtichete(c.box, c.crossStep, c.scale), c.labelStep) << c.name;
}

TEST(Caroiaj, scaleForPlan) {
    struct Case {
        const char* name;
        Bbox box;
        double scale, result;
    } cases[] = {
        {"the scale fits", {0, 0, 1000, 1000}, 500, 500},
        {"a negative scale: the first listed that fits", {0, 0, 1000, 1000}, -1, 50},
        {"larger scales tried in order", {0, 0, 100000, 100000}, 500, 2500},
        {"an unlisted scale that fits", {0, 0, 1000, 1000}, 750, 750},
        {"nothing fits", kWrapsToZero, 500, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaraPentruPlan(c.box, c.scale), c.result) << c.name;
}

TEST(Caroiaj, stepArgument) {
    const std::string refusal =
        "Pasul caroiajului e 25, 50, 100, 200 sau 500 m, ca în săgeata butonului, ori 0 pentru pasul după scara "
        "planșei.";
    using nlohmann::json;
    struct Case {
        const char* name;
        json args;
        bool accepted;
        std::optional<double> step;
    } cases[] = {
        {"zero follows the scale", json{{"step_m", 0}}, true, 0.0},
        {"integer", json{{"step_m", 100}}, true, 100.0},
        {"unsigned", json{{"step_m", 500u}}, true, 500.0},
        {"float", json::parse(R"({"step_m": 100.0})"), true, 100.0},
        {"missing", json{{"pas", 100}}, true, std::nullopt},
        {"null", json{{"step_m", nullptr}}, true, std::nullopt},
        {"not an object", json::array({100}), true, std::nullopt},
        {"a plain number", json(100), true, std::nullopt},
        {"not a large step", json{{"step_m", 150}}, false, std::nullopt},
        {"negative", json{{"step_m", -25}}, false, std::nullopt},
        {"almost a large step", json{{"step_m", 100.0000001}}, false, std::nullopt},
        {"text", json{{"step_m", "100"}}, false, std::nullopt},
        {"boolean", json{{"step_m", true}}, false, std::nullopt},
        {"array", json{{"step_m", json::array({100})}}, false, std::nullopt},
        {"object", json{{"step_m", json{{"m", 100}}}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<double> step = 999.0;  // whatever the caller held is cleared
        std::string message;
        EXPECT_EQ(PasDinArgumente(c.args, &step, &message), c.accepted) << c.name;
        EXPECT_EQ(step, c.step) << c.name;
        EXPECT_EQ(message, c.accepted ? "" : refusal) << c.name;
        EXPECT_EQ(PasDinArgumente(c.args, nullptr, nullptr), c.accepted) << c.name;  // outputs are optional
    }
}

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string trimmed(const std::string& l) {
    const auto b = l.find_first_not_of(" \t");
    return b == std::string::npos ? "" : l.substr(b);
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool endsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

void expectPlainAsciiLines(const std::string& script) {
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.back(), '\n');
    for (unsigned char c : script) {
        EXPECT_LT(c, 0x80) << "non-ASCII byte";
        EXPECT_NE(c, '\r');
        if (c < 0x20) {
            EXPECT_TRUE(c == '\n' || c == '\t') << int(c);
        }
    }
}

// The golden files were reviewed by hand; QV_UPDATE_GOLDEN=1 rewrites them after a deliberate change.
void expectGolden(const std::string& text, const std::string& name) {
    const auto path = QV::Test::sourceDir() / "tests/fixtures/core" / name;
    if (const char* update = std::getenv("QV_UPDATE_GOLDEN"); update && std::string(update) == "1")
        QV::Test::writeFile(path, text);
    const auto golden = QV::Test::readText(path);
    ASSERT_FALSE(golden.empty()) << path;
    const auto a = lines(text), b = lines(golden);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << name << " line " << i + 1;
    EXPECT_EQ(text, golden) << name;
}

}  // namespace

TEST(Caroiaj, objectScript) {
    const auto script = ScriptulObiectului();
    expectPlainAsciiLines(script);
    EXPECT_EQ(script, ScriptulObiectului());
    const auto ls = lines(script);
    EXPECT_EQ(ls.at(0), "! Quorvia: caroiaj de cruci la coordonate rotunde Stereo 70.");
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(startsWith(ls.at(i), "!")) << ls.at(i);

    // The step table and both loops over it follow the list of standard steps.
    EXPECT_EQ(ls.at(5), "dim trepte[13]");
    EXPECT_EQ(ls.at(6), "trepte[1] = 1");
    EXPECT_EQ(ls.at(18), "trepte[13] = 2000");
    std::vector<std::string> loops, caps;
    int blockIfs = 0, endifs = 0, whiles = 0, endwhiles = 0, fors = 0, nexts = 0;
    for (const auto& l : ls) {
        const auto t = trimmed(l);
        if (startsWith(t, "!")) continue;
        if (startsWith(t, "for ")) loops.push_back(t);
        if (t.find(" <= 200000") != std::string::npos || t.find(" <= 2500") != std::string::npos) caps.push_back(t);
        blockIfs += startsWith(t, "if ") && endsWith(t, " then");
        endifs += t == "endif";
        whiles += startsWith(t, "while ") && endsWith(t, " do");
        endwhiles += t == "endwhile";
        fors += startsWith(t, "for ");
        nexts += startsWith(t, "next ");
    }
    EXPECT_EQ(loops, (std::vector<std::string>{"for i = 1 to 13", "for i = 0 to 13"}));
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_TRUE(endsWith(caps[0], "<= 2500 then pasE = t")) << caps[0];
    EXPECT_EQ(caps[1], "if x0 <= A and y0 <= B and nx * ny <= 200000 then");
    // Blocks are balanced, or the library part would not compile in the host.
    EXPECT_EQ(blockIfs, endifs);
    EXPECT_EQ(whiles, endwhiles);
    EXPECT_EQ(fors, nexts);
    EXPECT_EQ(std::vector<std::string>(ls.end() - 4, ls.end()),
              (std::vector<std::string>{"hotspot2 0, 0", "hotspot2 A, 0", "hotspot2 A, B", "hotspot2 0, B"}));
    expectGolden(script, "caroiaj-2d.gdl");
}

TEST(Caroiaj, parameterScript) {
    const auto script = ScriptulValorilor();
    expectPlainAsciiLines(script);
    EXPECT_EQ(script,
              "! Quorvia: lista de valori a pasului ales (aceeasi ca in meniul butonului de pe banda).\n"
              "values{2} \"pasM\" 0, \"Automat (dupa scara plansei)\", 25, \"25 m\", 50, \"50 m\", 100, \"100 m\", "
              "200, \"200 m\", 500, \"500 m\"\n"
              "values{2} \"coord\" 0, \"Fara\", 1, \"X=nord si Y=est langa fiecare cruce\"\n");
}
