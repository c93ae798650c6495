#include "ExecTestSupport.hpp"

#include "rules/exec/DeliverableName.hpp"
#include "rules/exec/Predare.hpp"

#include <sstream>

namespace QV::Rules::ExecTest {
namespace {

using Exec::Data::foldUatName;
using Exec::Data::parseDeliverableName;

Vocabularies sirutaTables() {
    return {{"siruta_ierarhie", {entry("12", "", "Judet"), entry("54975", "12", "UAT"), entry("179132", "", "UAT"),
                                 entry("55000", "54975", "")}},
            {"siruta_uat", {entry("54975", "Cluj-Napoca", "Judetul Cluj"), entry("179132", "Sector 1", "Municipiul Bucure\xc5\x9fti"),
                            entry("12", "Cluj", "Romania")}}};
}

TEST(DeliverableName, partsOfTheName) {
    auto p = parseDeliverableName("CJ_CLUJ_NAPOCA_54975_PUZ_20240101");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->countyPrefix, "CJ");
    EXPECT_EQ(p->uatWords, (std::vector<std::string>{"CLUJ", "NAPOCA"}));
    EXPECT_EQ(p->siruta, "54975");
    EXPECT_EQ(p->documentType, "PUZ");
    auto noDate = parseDeliverableName("CJ_CLUJ_NAPOCA_54975_puz");
    ASSERT_TRUE(noDate);
    EXPECT_EQ(noDate->documentType, "PUZ");
    for (const char* bad : {"CJ_CLUJ_PUZ", "CJ_CLUJ_1234567_PUZ", "CJ_54975_PUZ_2024", "CJ_CLUJ_54975_XYZ", "PUZ_CLUJ_54975_X"})
        EXPECT_FALSE(parseDeliverableName(bad)) << bad;
}

TEST(DeliverableName, foldUatNameMatchesPythonUnicodedata) {
    EXPECT_EQ(foldUatName("Cluj-Napoca"), "cluj napoca");
    EXPECT_EQ(foldUatName("CLUJ_NAPOCA"), "cluj napoca");
    EXPECT_EQ(foldUatName("  cluj  \t napoca "), "cluj napoca");
    EXPECT_EQ(foldUatName("Bucure\xc5\x9fti"), foldUatName("Bucure\xc8\x99ti"));
    EXPECT_EQ(foldUatName("Bucure\xc8\x99ti"), "bucuresti");
    EXPECT_EQ(foldUatName("A\xcc\x81"), "a");  // a combining accent is dropped

    // Every character of U+00C0–U+017F and U+0218–U+021B against unicodedata's canonical base.
    QV_NEEDS(QV::Test::missingPython("unicodedata"));
    const std::string out = runPython(
        "import unicodedata\n"
        "for cp in list(range(0xC0, 0x180)) + list(range(0x218, 0x21C)):\n"
        "    d = unicodedata.decomposition(chr(cp))\n"
        "    base = chr(int(d.split()[0], 16)).lower() if d and not d.startswith('<') else chr(cp)\n"
        "    print('%d %s' % (cp, base.encode('utf-8').hex()))\n");
    std::istringstream lines(out);
    int cp = 0;
    std::string hex;
    int n = 0, folded = 0;
    while (lines >> cp >> hex) {
        ++n;
        std::string utf8;
        if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        }
        const auto expected = fromHex(hex);
        const std::string want(expected.begin(), expected.end());
        EXPECT_EQ(foldUatName(utf8), want) << std::hex << cp;
        if (want.size() == 1) ++folded;
    }
    EXPECT_EQ(n, 196);
    EXPECT_EQ(folded, 165);
}

TEST(DeliverableName, predareFormsTheNameFromThePlanAttributes) {
    const Vocabularies v = sirutaTables();
    struct Case {
        json attrs;
        std::int32_t planType;
        bool withVocabularies;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{{"SIRUTA", " 54975\t"}, {"UAT", "x"}, {"Judet", "Cluj"}, {"Data_aprob", "2024-01-01"}}, 1, true,
         "CJ_CLUJ_NAPOCA_54975_PUZ_20240101"},
        {{{"SIRUTA", "54975"}, {"UAT", "Floresti"}, {"Judet", "Cluj"}, {"Data_aprob", "2024-01-01"}}, 1, false,
         "CJ_FLORESTI_54975_PUZ_20240101"},
        {{{"SIRUTA", "12"}, {"UAT", "Cluj"}, {"Judet", "CJ"}, {"Data_aprob", "2024-01-01"}}, 3, true, "CJ_CLUJ_12_PATJ_20240101"},
        {{{"SIRUTA", 54975}, {"UAT", "x"}, {"Judet", "Cluj"}, {"Data_aprob", "2024-01-01"}}, 1, true, "SIRUTA must be numeric: ''"},
        {{{"SIRUTA", "54975"}, {"UAT", "x"}, {"Judet", "Cluj"}, {"Data_aprob", "2024-1-01"}}, 1, true,
         "Data_aprob not 'YYYY-MM-DD': '2024-1-01'"},
        {{{"SIRUTA", "54975"}, {"UAT", "x"}, {"Judet", "Cluj"}, {"Data_aprob", "2024-01-01"}}, 4, true,
         "unknown plan type (DOC): ''"},
    };
    for (const auto& c : cases) {
        auto name = Predare::NumeleLivrabilului(c.attrs, c.planType, c.withVocabularies ? &v : nullptr);
        EXPECT_EQ(name ? *name : name.error().message, c.expected) << c.attrs.dump();
    }
    EXPECT_EQ(Predare::UatDupaSiruta(v, "54975"), "Cluj-Napoca");
    EXPECT_EQ(Predare::UatDupaSiruta(v, " 54975"), "");
    EXPECT_EQ(Predare::UatDupaSiruta({}, "54975"), "");
}

TEST(AdministrativeLimit, rule32TestsFeaturesAgainstTheWidenedBoundary) {
    Store s;
    const auto inside = s.add("Z", json::object(), rect(10, 10, 10, 10));
    const auto across = s.add("Z", json::object(), rect(95, 10, 10, 10));  // 5 m past the limit
    const auto out1 = s.add("Z", json::object(), rect(120, 10, 10, 10));
    const auto out2 = s.add("Z", json::object(), rect(-40, 10, 10, 10));
    s.add("Z", json::object());
    const auto boundary = rect(0, 0, 100, 100);
    Inputs in;
    EXPECT_EQ(run(&s, in, 32, "Z", nullptr).message, "UAT administrative limit not pinned (rule 32 needs the SIRUTA boundary)");
    const Core::Geom::Geometry empty;
    in.anchor = &empty;
    EXPECT_EQ(run(&s, in, 32, "Empty", nullptr).message,
              "UAT administrative limit not pinned (rule 32 needs the SIRUTA boundary)");
    in.anchor = &boundary;
    const auto o = run(&s, in, 32, "Z", nullptr);
    EXPECT_EQ(o.message, "2 feature(s) outside the administrative limit: " + out1 + "; " + out2);
    EXPECT_EQ(o.featureUuids, (std::vector<std::string>{out1, out2}));
    EXPECT_EQ(run(&s, in, 32, "Empty", nullptr).status, OutcomeStatus::Pass);
    (void)inside;
    (void)across;
}

TEST(AdministrativeLimit, kitPacksCheckTheDeliverableNameFirst) {
    const auto boundary = rect(0, 0, 100, 100);
    struct Case {
        std::string kitVersion, planType;
        json plan;  // the attributes of the one plan-outline feature; null: two features
        std::string expected;
    };
    const json cluj = {{"SIRUTA", "54975"}, {"UAT", "Cluj-Napoca"}, {"Judet", "Cluj"}, {"Data_aprob", "2024-01-01"}};
    auto with = [&](std::initializer_list<std::pair<const char*, json>> changes) {
        json j = cluj;
        for (const auto& [k, v] : changes) j[k] = v;
        return j;
    };
    const std::vector<Case> cases = {
        {"3.0.2", "PUZ", with({{"SIRUTA", "None"}}), "Pass|"},  // no name check before 3.0.3
        {"3.0.3", "PUZ", cluj, "Pass|"},
        {"3.0.3", "PUZ", with({{"SIRUTA", "None"}}), "Fail|Stratul PlanSpatial nu contine siruta"},
        {"3.0.3", "PUZ", nullptr, "Fail|Stratul PlanSpatial contine mai multe inregistrari pentru siruta"},
        {"3.0.3", "PUZ", with({{"Data_aprob", "01.01.2024"}}),
         "Fail|Numele fisierului GPKG nu se poate forma (JUD_UAT_SIRUTA_DOC_DATA): Data_aprob not 'YYYY-MM-DD': '01.01.2024'"},
        {"3.0.3", "PMUD", cluj, "Fail|Tipul documentatiei din numele fisierului (PUZ) nu corespunde tipului de plan asteptat (PMUD)"},
        {"3.0.3", "PATJ", with({{"SIRUTA", "54975"}}),
         "Fail|Codul SIRUTA 54975 nu este de tipul asteptat (Judet) in tabela _siruta (tip gasit: UAT)"},
        {"3.0.3", "PUZ", with({{"SIRUTA", "55000"}}),
         "Fail|Codul SIRUTA 55000 din numele fisierului nu exista in tabela de referinta _siruta"},
        {"3.0.3", "PUZ", with({{"SIRUTA", "99"}}), "Fail|Codul SIRUTA 99 din numele fisierului nu exista in tabela de referinta _siruta"},
        {"3.0.5", "PUZ", with({{"SIRUTA", "179132"}, {"Judet", "Ilfov"}}), "Pass|"},
        {"3.1.0", "PUZ", with({{"SIRUTA", "179132"}, {"Judet", "Ilfov"}}),
         "Fail|Prefixul judetului din numele fisierului (IF) nu corespunde SIRUTA 179132: prefixul B este folosit doar pentru "
         "Municipiul Bucuresti si sectoarele sale"},
        {"3.1.0", "PUZ", with({{"SIRUTA", "179132"}, {"Judet", "B"}}), "Pass|"},
        {"3.1.0", "PUZ", with({{"Judet", "B"}}),
         "Fail|Prefixul judetului din numele fisierului (B) nu corespunde SIRUTA 54975: prefixul B este folosit doar pentru "
         "Municipiul Bucuresti si sectoarele sale"},
    };
    for (const auto& c : cases) {
        Store s;
        if (c.plan.is_null()) {
            s.add("PlanSpatial", cluj);
            s.add("PlanSpatial", {{"SIRUTA", nullptr}});
        } else {
            s.add("PlanSpatial", c.plan);
        }
        Inputs in;
        in.pins = {{"validatorLine", "kit"}, {"kitVersion", c.kitVersion}, {"planType", c.planType}};
        in.vocabularies = sirutaTables();
        in.anchor = &boundary;
        const auto o = run(&s, in, 32, "PlanSpatial", "SIRUTA");
        EXPECT_EQ(statusText(o.status) + "|" + o.message, c.expected) << c.kitVersion << " " << c.plan.dump();
    }
    // A name whose words are not the official name of the code.
    Store s;
    s.add("PlanSpatial", cluj);
    Inputs in;
    in.pins = {{"validatorLine", "kit"}, {"kitVersion", "3.0.3"}, {"planType", "PUZ"}};
    in.vocabularies = sirutaTables();
    in.vocabularies["siruta_uat"][0].definite_lung = "";  // the attribute "UAT" is used then
    in.vocabularies["siruta_uat"].push_back(entry("54975", "Floresti"));
    in.anchor = &boundary;
    EXPECT_EQ(run(&s, in, 32, "PlanSpatial", "SIRUTA").message,
              "Denumirea UAT din numele fisierului (CLUJ NAPOCA) nu corespunde denumirii oficiale din tabela _siruta () pentru "
              "SIRUTA 54975");
    in.vocabularies.erase("siruta_ierarhie");
    EXPECT_EQ(run(&s, in, 32, "PlanSpatial", "SIRUTA").message,
              "vocabulary 'siruta_ierarhie' (the SIRUTA hierarchy of _siruta) is missing from the installed rule-pack \u2014 "
              "repair/reinstall the pack");
}

}  // namespace
}  // namespace QV::Rules::ExecTest
