// The texts and readers every native dialog shares: bilingual picks, trimming, the assistant's
// error envelope, layer nouns, lenient reply readers and stored dates, the last also against
// Python's calendar.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "acbridge/common/CitesteData.hpp"
#include "addon/dialogs/RandVerificare.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "core/Limba.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::TexteComune {
namespace {

using nlohmann::json;
using namespace QV::AcBridge;

struct LimbaPeTest {
    explicit LimbaPeTest(int limba) { Limba::Seteaza(limba); }
    ~LimbaPeTest() { Limba::Seteaza(Limba::kRomana); }
};

TEST(TexteComune, bilingualTextFollowsTheLanguageAtEachCall) {
    const Bilingv text{"Închide", "Close"};
    {
        LimbaPeTest ro(Limba::kRomana);
        EXPECT_EQ(TextBilingv("» ", text), "» Închide");
    }
    {
        LimbaPeTest en(Limba::kEngleza);
        EXPECT_EQ(TextBilingv("» ", text), "» Close");
        EXPECT_EQ(TextBilingv("", text), "Close");
    }
}

TEST(TexteComune, errorEnvelopeIsTheBusFailureShape) {
    EXPECT_EQ(EroareJson("E_BUSY", "ocupat „acum”"),
              json::parse(R"({"ok":false,"error":{"code":"E_BUSY","message":"ocupat „acum”"}})"));
}

TEST(TexteComune, trimmingDropsOnlyBlanksTabsAndLineEnds) {
    const struct {
        std::string text, taiat;
    } cases[] = {
        {"", ""},
        {" \t\r\n \n", ""},
        {"  a b\n c\t", "a b\n c"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a non-breaking space stays
        {"\vx\f", "\vx\f"},
    };
    for (const auto& c : cases) EXPECT_EQ(TaieSpatiile(c.text), c.taiat) << c.text;
}

TEST(TexteComune, layerNounsAndRegulationLayersCompareExactly) {
    const struct {
        std::string strat, unu, multe;
        bool regulament;
    } cases[] = {
        {"ZFExistenta", "1 zonă", "20 de zone", false},
        {"ZFPropusa", "1 zonă", "20 de zone", false},
        {"ZonaReglementareSuplimentara", "1 zonă de reguli suplimentare", "20 de zone de reguli suplimentare", false},
        {"LimitaIntravilanPropusa", "1 limită de intravilan", "20 de limite de intravilan", false},
        {"LimitaIntravilanExistenta", "1 limită de intravilan", "20 de limite de intravilan", false},
        {"RegulamentLocalUrbanism", "1 rând de regulament", "20 de rânduri de regulament", true},
        {"RegulamentLocalUrbanismDetaliat", "1 rând de regulament", "20 de rânduri de regulament", true},
        {"CaiComunicatie", "1 cale de comunicație", "20 de căi de comunicație", false},
        {"ReteleTehnicoEdilitare", "1 rețea tehnico-edilitară", "20 de rețele tehnico-edilitare", false},
        {"ReglementariUrbanisticePunct", "1 punct de reglementare", "20 de puncte de reglementare", false},
        {"PlanSpatial", "1 contur de plan", "20 de contururi de plan", false},
        {"zfpropusa", "1 element", "20 de elemente", false},
        {"regulamentLocalUrbanism", "1 element", "20 de elemente", false},
        {"", "1 element", "20 de elemente", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CuNumar(1, EticheteStrat(c.strat)), c.unu) << c.strat;
        EXPECT_EQ(CuNumar(20, EticheteStrat(c.strat)), c.multe) << c.strat;
        EXPECT_EQ(EsteStratRegulament(c.strat), c.regulament) << c.strat;
    }
}

TEST(TexteComune, storedDatesShowOnlyFromTheStoredForm) {
    const struct {
        std::string stocata, aratata;
    } cases[] = {
        {"2024-04-29", "29.04.2024"},
        {"2000-02-29", "29.02.2000"},
        {"2024-4-29", ""},     // nine characters
        {"29.04.2024", ""},    // already shown form
        {"29-04-2024", ""},    // ten characters, but '-' is not fifth
        {"2023-02-29", ""},
        {"1949-12-31", ""},
        {"2024-04-29 ", ""},   // eleven characters
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CitesteDataAprobarii(c.stocata), c.aratata) << c.stocata;
}

TEST(RaspunsuriComune, countsAreReadOnlyFromWholeNonNegativeIntegers) {
    const json data = json::parse(R"({"sapte":7,"minus":-3,"doi":2.0,"text":"5","nul":null,"da":true,"mare":18446744073709551615})");
    const struct {
        std::string membru;
        std::uint64_t numar;
    } cases[] = {{"sapte", 7}, {"minus", 0}, {"doi", 0}, {"text", 0}, {"nul", 0}, {"da", 0}, {"lipsa", 0},
                 {"mare", 18446744073709551615ULL}};
    for (const auto& c : cases) EXPECT_EQ(NumarDinJson(data, c.membru), c.numar) << c.membru;
    EXPECT_EQ(NumarDinJson(json::array({7}), "0"), 0u);
    EXPECT_EQ(NumarDinJson(json{{"semnat", static_cast<std::int64_t>(9)}}, "semnat"), 9u);
}

TEST(RaspunsuriComune, projectInfoReadsStrictBooleansAndTexts) {
    const InfoProiect gol = CitesteInfoProiect(json::object());
    EXPECT_FALSE(gol.hasRulepack || gol.georeferenced || gol.areLimita);
    EXPECT_TRUE(gol.projectGuid.empty() && gol.rulepackId.empty() && gol.judet.empty() && gol.uat.empty() &&
                gol.siruta.empty() && gol.dataAprob.empty() && gol.planType.empty());
    EXPECT_FALSE(CitesteInfoProiect(json::parse(R"({"hasRulepack":"true","georeferenced":1})")).hasRulepack);
    EXPECT_FALSE(CitesteInfoProiect(json::parse(R"({"hasRulepack":"true","georeferenced":1})")).georeferenced);
    EXPECT_FALSE(CitesteInfoProiect(json("text")).hasRulepack);

    const InfoProiect plin = CitesteInfoProiect(json::parse(R"({
        "hasRulepack":true,"georeferenced":true,"areLimita":true,"projectGuid":"a-b","rulepackId":"ro.puz",
        "judet":"CJ","uat":"Exemplu","siruta":12345,"dataAprob":"2024-04-29","planType":"PUZ"})"));
    EXPECT_TRUE(plin.hasRulepack && plin.georeferenced && plin.areLimita);
    EXPECT_EQ(plin.projectGuid, "a-b");
    EXPECT_EQ(plin.rulepackId, "ro.puz");
    EXPECT_EQ(plin.judet, "CJ");
    EXPECT_EQ(plin.uat, "Exemplu");
    EXPECT_EQ(plin.siruta, "");          // a number is not the SIRUTA text
    EXPECT_EQ(plin.dataAprob, "2024-04-29");
    EXPECT_EQ(plin.planType, "");        // not read from this answer
}

TEST(RaspunsuriComune, planTypeComesFromTheExactlyMatchingPack) {
    const json data = json::parse(R"({"rulepacks":[
        "nu e obiect", {"rulepackId":"ro.pug.1","planType":"PUG"}, {"rulepackId":"ro.pug.2","planType":"PUZ"},
        {"rulepackId":"ro.pug.2","planType":"PUD"}, {"rulepackId":"fara.tip"}]})");
    EXPECT_EQ(CitestePachetele(data, "ro.pug.2"), "PUZ");
    EXPECT_EQ(CitestePachetele(data, "ro.pug.1"), "PUG");
    EXPECT_EQ(CitestePachetele(data, "ro.pug."), "");
    EXPECT_EQ(CitestePachetele(data, "fara.tip"), "");
    EXPECT_EQ(CitestePachetele(data, ""), "");
    EXPECT_EQ(CitestePachetele(json{{"rulepacks", json::object()}}, "ro.pug.1"), "");
}

TEST(RaspunsuriComune, replyReadersLookOnlyInsideObjects) {
    const json bun = json::parse(R"({"ok":true,"data":null})");
    const json rau = json::parse(R"({"ok":false,"error":{"code":"E_DUPLICATE_VALUE","subiect":"a\u001fb"}})");
    EXPECT_TRUE(RaspunsulEBun(bun));
    EXPECT_FALSE(RaspunsulEBun(json::parse(R"({"ok":true})")));
    EXPECT_FALSE(RaspunsulEBun(json::parse(R"({"ok":"true","data":1})")));
    EXPECT_FALSE(RaspunsulEBun(rau));
    EXPECT_EQ(EroareDinRaspuns(rau), "E_DUPLICATE_VALUE");
    EXPECT_EQ(MesajulErorii(rau), "E_DUPLICATE_VALUE");
    EXPECT_EQ(SubiectulErorii(rau), "a\x1f" "b");
    EXPECT_EQ(EroareDinRaspuns(json::parse(R"({"error":"E_X"})")), "");
    EXPECT_EQ(EroareDinRaspuns(json::parse(R"({"error":{"message":"m"}})")), "");
    EXPECT_EQ(SubiectulErorii(bun), "");

    std::vector<std::string> texte{"deja"};
    TexteDinLista(json::parse(R"({"l":["a","",3,"b",null]})"), "l", texte);
    TexteDinLista(json::parse(R"({"l":"a"})"), "l", texte);
    EXPECT_EQ(texte, (std::vector<std::string>{"deja", "a", "b"}));
}

TEST(RandVerificare, layerComesFromTheLayerOrTheWordBeforeAUuid) {
    const std::string uuid = "0f8e2a3b-1C2d-4e5f-8a9b-0c1d2e3f4a5b";
    const struct {
        std::string strat, verifica, strat_;
    } cases[] = {
        {"ZFPropusa-2,x", "", "ZFPropusa"},
        {"ZFPropusa,2", "", "ZFPropusa"},
        {"CaiComunicatie", "oricum ZFExistenta:" + uuid, "CaiComunicatie"},
        {"-", "vezi ZFExistenta:" + uuid, "ZFExistenta"},
        {"", "a,PlanSpatial:" + uuid + " si ZFPropusa:" + uuid, "PlanSpatial"},
        {"", "ZFExistenta:" + uuid, "ZFExistenta"},
        {"", ":" + uuid, ""},
        {"-", "vezi ZFExistenta:" + uuid.substr(0, 35), ""},
        {"-", "vezi ZFExistenta:" + uuid.substr(0, 8) + "_" + uuid.substr(9), ""},
        {"-", "Nota: x ZFPropusa:" + uuid, "ZFPropusa"},  // the first colon a UUID follows
        {"-", "", ""},
    };
    for (const auto& c : cases) {
        RandVerificare r;
        r.strat = c.strat;
        r.verifica = c.verifica;
        EXPECT_EQ(TextPanaLaSeparator(r), c.strat_) << c.strat << " | " << c.verifica;
    }
}

TEST(RandVerificare, rowReaderAndFullStop) {
    const RandVerificare r = CitesteStareaVerificarii(json::parse(R"({"plan":"P","nr":"4.1","strat":"ZFPropusa",
        "status":"Fail","alerta":"Blocker","mesaj":"m","verifica":"v","featureUuids":["u1",7,"u2"]})"));
    EXPECT_EQ(r.nr, "4.1");
    EXPECT_EQ(r.alerta, "Blocker");
    EXPECT_EQ(r.featureUuids, (std::vector<std::string>{"u1", "u2"}));
    EXPECT_TRUE(CitesteStareaVerificarii(json::array()).strat.empty());

    EXPECT_EQ(CuPunct("Zona lipsește  "), "Zona lipsește.");
    EXPECT_EQ(CuPunct("Gata."), "Gata.");
    EXPECT_EQ(CuPunct(""), "");
}

// Every D.M.YYYY and YYYY-M-D (digits padded and not) from 1949 to 2101, with days 0 to 32 and
// months 0 to 13: the product's answers are written down, and Python's calendar judges them.
TEST(CitesteData, agreesWithPythonsCalendarOverEveryDayFrom1949To2101) {
    TempDir dir;
    const auto raspunsuri = dir / "raspunsuri.tsv";
    {
        std::ofstream out(raspunsuri);
        char text[32];
        for (int y = 1949; y <= 2101; ++y)
            for (int m = 0; m <= 13; ++m)
                for (int d = 0; d <= 32; ++d) {
                    const char* forme[] = {"%d.%d.%04d", "%02d.%02d.%04d", "%04d-%d-%d", "%04d-%02d-%02d"};
                    for (int f = 0; f < 4; ++f) {
                        if (f < 2)
                            std::snprintf(text, sizeof text, forme[f], d, m, y);
                        else
                            std::snprintf(text, sizeof text, forme[f], y, m, d);
                        const auto data = CitesteData(text);
                        out << text << '\t' << (data ? *data : std::string("-")) << '\n';
                    }
                }
    }
    const auto script = dir / "judeca.py";
    writeFile(script, R"(import datetime, re, sys
bad = 0
lines = 0
for line in open(sys.argv[1], encoding='utf-8'):
    text, answer = line.rstrip('\n').split('\t')
    lines += 1
    m = re.fullmatch(r'(\d{1,2})\.(\d{1,2})\.(\d{4})', text)
    if m:
        d, mo, y = map(int, m.groups())
    else:
        y, mo, d = map(int, re.fullmatch(r'(\d{4})-(\d{1,2})-(\d{1,2})', text).groups())
    try:
        expected = datetime.date(y, mo, d).isoformat() if 1950 <= y <= 2100 else '-'
    except ValueError:
        expected = '-'
    if answer != expected:
        bad += 1
        if bad <= 10:
            print(text, answer, expected)
print('lines', lines, 'bad', bad)
)");
    QV_NEEDS(missingPython(""));
    std::string out;
    ASSERT_EQ(0, runCommand(systemPython() + " '" + script.string() + "' '" + raspunsuri.string() + "'", &out));
    EXPECT_EQ(out, "lines " + std::to_string(153 * 14 * 33 * 4) + " bad 0\n");
}

}  // namespace
}  // namespace QV::Test::TexteComune
