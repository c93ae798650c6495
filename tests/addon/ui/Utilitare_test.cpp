#include "addon/ui/Utilitare.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "addon/ui/AsteptareConectare.hpp"
#include "addon/ui/Regulament.hpp"
#include "core/AttrsJson.hpp"
#include "support/CrossCheck.hpp"

namespace QV::Addon::Ui {
namespace {

using nlohmann::json;

TEST(RouterUtilities, textParametersHeadersAndTime) {
    struct Param {
        json params;
        const char* text;
    };
    for (const Param& p : {Param{{{"q", "ă"}}, "ă"}, {{{"q", 5}}, ""}, {{{"q", nullptr}}, ""}, {json::array({"q"}), ""},
                           {json::object(), ""}, {{{"q", json::object()}}, ""}})
        EXPECT_EQ(p.text, stringParam(p.params, "q")) << p.params.dump();

    const std::vector<Core::Net::HttpHeader> headers = {{"Content-Type", "a"}, {"Retry-After", "7"}, {"retry-after", "9"}};
    EXPECT_EQ("7", Core::Net::headerValue(headers, "retry-after"));
    EXPECT_EQ("7", Core::Net::headerValue(headers, "RETRY-AFTER"));
    EXPECT_EQ("", Core::Net::headerValue(headers, "retry"));

    const std::string now = utcNowIso();
    const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    ASSERT_EQ(shape.size(), now.size()) << now;
    for (std::size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == 'd' ? (now[i] >= '0' && now[i] <= '9') : now[i] == shape[i]) << now;
    EXPECT_EQ("raza de lucru trebuie sa fie un numar intre 0 si 200 m", workingRadiusMessage());
}

TEST(RouterUtilities, cacheKeys) {
    EXPECT_EQ("siruta-12_34", contextCacheKey("12 34", "x"));
    EXPECT_EQ("bbox-1_5_2_5", contextCacheKey("", "1.5,2.5"));
    EXPECT_EQ("siruta-Bra__ov-1", contextCacheKey("Brașov-1", ""));
    EXPECT_EQ("pick-0-cbf29ce484222325", pickKey(""));
    EXPECT_EQ(pickKey("a,b"), pickKey("b, a"));
    EXPECT_EQ(pickKey("a,b"), pickKey(" a , ,b,"));
    EXPECT_NE(pickKey("a"), pickKey("a,a"));
    EXPECT_EQ(0u, pickKey("a,a").find("pick-2-"));
    // FNV-1a 64 of "a," by hand: ((basis ^ 'a') * prime ^ ',') * prime.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : std::string("a,")) h = (h ^ c) * 0x100000001b3ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    EXPECT_EQ(std::string("pick-1-") + hex, pickKey("a"));
}

TEST(RouterUtilities, localityFromMetadataAndUtrFamily) {
    EXPECT_EQ(nullptr, uatFromMetadata(json::parse(R"({"metadata":{"uat":{"siruta":5}}})")));
    EXPECT_EQ(nullptr, uatFromMetadata(json::array()));
    EXPECT_EQ(json::parse(R"({"county":"CJ","siruta":"54975"})"),
              uatFromMetadata(json::parse(R"({"metadata":{"uat":{"siruta":"54975","county":"CJ","name":null}}})")));

    json blank = json::parse(R"({"cod_utr":"X Y","denumire":"nimic"})");
    annotateUtrFamily(blank);
    EXPECT_EQ("", blank["codZf"]);
    EXPECT_EQ("", blank["familie"]);
    EXPECT_EQ("", blank["familieSursa"]);
    json byCode = json::parse(R"({"cod_utr":"L1a","codZf":"vechi"})");
    annotateUtrFamily(byCode);
    EXPECT_EQ("cod", byCode["familieSursa"]);
    EXPECT_FALSE(byCode["codZf"].get<std::string>().empty());
    json notAnObject = json::array({1});
    annotateUtrFamily(notAnObject);
    EXPECT_EQ(json::array({1}), notAnObject);
}

TEST(RegulationAttrs, wholeNumbersRealsAndRefusals) {
    struct Case {
        const char* attrs;
        bool detailed;
        const char* error;  // null: accepted
        const char* stored; // attrs after the call, as JSON
        std::int32_t pot;
    };
    const Case cases[] = {
        {R"({"POT":35.5})", false, nullptr, R"({"POT":36})", 36},
        {R"({"POT":-2.5})", false, nullptr, R"({"POT":-3})", -3},
        {R"({"POT":40})", false, nullptr, R"({"POT":40})", 40},
        {R"({"POT":"35"})", false, "column 'POT' expects a number", "{}", 0},
        {R"({"CUT":2})", false, nullptr, R"({"CUT":2.0})", 0},
        {R"({"CUT":"2"})", false, "column 'CUT' expects a number", "{}", 0},
        {R"({"Clad_Hmax":true})", false, "column 'Clad_Hmax' expects a number", "{}", 0},
        {R"({"Clad_Hmax":1e300})", false, "column 'Clad_Hmax' is out of range", "{}", 0},
        {R"({"Clad_Hmax":9.3e18})", false, "column 'Clad_Hmax' is out of range", "{}", 0},
        {R"({"Clad_Hmax":18446744073709551615})", false, "column 'Clad_Hmax' is out of range", "{}", 0},
        {R"({"Clad_Hmax":12.4})", false, nullptr, R"({"Clad_Hmax":12})", 0},
        {R"({"POT":4294967336})", false, "column 'POT' is out of range", "{}", 0},
        {R"({"POT":2147483648.0})", false, "column 'POT' is out of range", "{}", 0},
        {R"({"POT":-2147483648})", false, nullptr, R"({"POT":-2147483648})", -2147483648},
        {R"({"":1})", false, "attrs carries an empty column name", "{}", 0},
        {R"({"Cod_SZF_ZRS_D":"x"})", false,
         "the code column is the zone<->regulation join key and cannot be edited here", "{}", 0},
        {R"({"Cod_ZF_ZRS":"x"})", true, "the code column is the zone<->regulation join key and cannot be edited here",
         "{}", 0},
        {R"({"A":1,"POT":"x"})", false, "column 'POT' expects a number", R"({"A":1})", 0},
        {R"([1])", false, "attrs must be an object of {column: value}", "{}", 0},
        {R"({"Regim":"P+2E","Verde":true,"Obs":null})", false, nullptr, R"({"Regim":"P+2E","Verde":true})", 0},
    };
    // Conversions must not depend on the process locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    QV_NEEDS(::QV::Test::missingUnless(std::setlocale(LC_ALL, "ro_RO.UTF-8") != nullptr, "locale ro_RO.UTF-8"));
    for (const Case& c : cases) {
        RandRegulamentInLucru row;
        row.detailed = c.detailed;
        std::string error;
        const bool ok = checkRegulationAttrs(json{{"attrs", json::parse(c.attrs)}}, row, error);
        EXPECT_EQ(c.error == nullptr, ok) << c.attrs;
        EXPECT_EQ(c.error ? c.error : "", error) << c.attrs;
        EXPECT_EQ(json::parse(c.stored).dump(), json::parse(Core::Model::attrsToJson(row.attrs)).dump()) << c.attrs;
        EXPECT_EQ(c.pot, row.pot) << c.attrs;
    }
    std::setlocale(LC_ALL, saved.c_str());
    RandRegulamentInLucru untouched;
    std::string error;
    EXPECT_TRUE(checkRegulationAttrs(json::array(), untouched, error));
    EXPECT_TRUE(checkRegulationAttrs(json{{"cod", "L1"}}, untouched, error));
}

TEST(RegulationFeedback, readsSourceContextAndItems) {
    FeedbackBatch batch;
    racFeedbackBody(json::parse(R"({"sursa":7,"context":{"siruta":"54975","codUtr":"L1a","templateCode":3},
        "items":[{"param":"POT","actiune":"modificat","valoareAplicata":"35"},{"param":""},5,
                 {"param":"CUT","actiune":"Modificat","ruleUid":"r1"},{"param":"H","actiune":"respins","justificare":"nu"}]})"),
                    batch);
    EXPECT_EQ("quorvia-addon", batch.source);
    EXPECT_EQ("54975", batch.siruta);
    EXPECT_EQ("L1a", batch.codUtr);
    EXPECT_EQ("", batch.templateCode);
    ASSERT_EQ(3u, batch.items.size());
    EXPECT_EQ((FeedbackItem{"POT", "", "", "35", 1, ""}), batch.items[0]);
    EXPECT_EQ((FeedbackItem{"CUT", "r1", "", "", 0, ""}), batch.items[1]);
    EXPECT_EQ((FeedbackItem{"H", "", "", "", 2, "nu"}), batch.items[2]);
    FeedbackBatch empty;
    racFeedbackBody(json::array(), empty);
    EXPECT_EQ("quorvia-addon", empty.source);
    EXPECT_TRUE(empty.items.empty());
}

// The route gives up at its deadline; the sign-in completes later from its own thread and writes
// into the waiter it still holds (run under ThreadSanitizer too).
TEST(ConnectionWaiter, aLateCompletionWritesIntoAWaiterOnlyItHolds) {
    auto waiter = AsteptareConectare::Creeaza();
    std::weak_ptr<AsteptareConectare> watch = waiter;
    std::thread flow([callback = waiter] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        callback->Completeaza(RezultatConectare{3, {"a", "b", "c", "d"}});
    });
    EXPECT_FALSE(waiter->Asteapta(std::chrono::milliseconds(1)).has_value());
    waiter.reset();  // the route returns
    flow.join();
    EXPECT_TRUE(watch.expired()) << "the callback's copy went with it";

    auto ontime = AsteptareConectare::Creeaza();
    std::thread quick([callback = ontime] { callback->Completeaza(RezultatConectare{0, {"tok", "", "", ""}}); });
    const auto r = ontime->Asteapta(std::chrono::seconds(30));
    quick.join();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(0, r->cod);
    EXPECT_EQ("tok", r->texte[0]);
    EXPECT_EQ(std::chrono::seconds(200), AsteptareConectare::kTermen);
}

}  // namespace
}  // namespace QV::Addon::Ui
