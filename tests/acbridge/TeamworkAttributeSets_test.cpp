#include "acbridge/common/TeamworkAttributeSets.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;
using Teamwork::RezultatRezervare;
using Teamwork::StareSet;

namespace {

const std::string kHeldByTwo =
    "Setul «Hașurile» e rezervat de Ana Pop și de Dan Ionescu. Cere-i eliberarea, apoi reia.";

TEST(TeamworkAttributeSets, setTableKeepsItsOrderAndLabels) {
    const auto& sets = Teamwork::SeturiBlocabile();
    ASSERT_EQ(11u, sets.size());
    EXPECT_EQ("BuildingMaterials", sets.front().first);
    EXPECT_EQ("Materiale de construcție", sets.front().second);
    EXPECT_EQ("LayerSettingsDialog", sets.back().first);
    EXPECT_EQ("Straturile", sets.back().second);
    EXPECT_EQ(&sets, &Teamwork::SeturiBlocabile());  // built once

    // Every type's set is one of the lockable sets.
    for (const char* type : {"BuildingMaterial", "Composite", "Fill", "Line", "PenTable", "Profile", "Surface",
                             "ZoneCategory", "MEPSystem", "OperationProfile", "Layer", "LayerCombination"}) {
        SCOPED_TRACE(type);
        const std::string set = Teamwork::SetulTipului(type);
        EXPECT_NE(set, Teamwork::EticheteSet(set)) << "set " << set << " has no label";
        EXPECT_NE(type, Teamwork::EticheteTip(type));
    }
}

TEST(TeamworkAttributeSets, lookupsAnswerTheNameItselfWhenUnknown) {
    struct Case {
        std::string got, expected;
    };
    const Case cases[] = {
        {Teamwork::EticheteSet("Surfaces"), "Suprafețele"},
        {Teamwork::EticheteSet("GeoLocation"), "GeoLocation"},
        {Teamwork::EticheteSet(""), ""},
        {Teamwork::EticheteTip("Fill"), "hașură"},
        {Teamwork::EticheteTip("LayerCombination"), "combinație de straturi"},
        {Teamwork::EticheteTip("Wall"), "Wall"},
        {Teamwork::SetulTipului("LayerCombination"), "LayerSettingsDialog"},
        {Teamwork::SetulTipului("Layer"), "LayerSettingsDialog"},
        {Teamwork::SetulTipului("fill"), ""},  // exact, case-sensitive
        {Teamwork::SetulTipului("Wall"), ""},
        {Teamwork::InGhilimele("Profilele"), "«Profilele»"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.got);
}

TEST(TeamworkAttributeSets, holdersAreJoinedWithTheRomanianConjunction) {
    struct Case {
        std::vector<std::string> names;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "un coleg"},
        {{"", ""}, "un coleg"},
        {{"", "Ana"}, "Ana"},
        {{"Ana", "Dan"}, "Ana și de Dan"},
        {{"Ana", "", "Dan", "Ion"}, "Ana, Dan și de Ion"},
        {{"Ana", "Dan", "Ion", "Eva"}, "Ana, Dan, Ion și de Eva"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Teamwork::CineARezervat(c.names));
}

TEST(TeamworkAttributeSets, guidTextsAreNormalisedOrRefused) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"6B29FC40-CA47-1067-B31D-00DD010662DA", "6B29FC40-CA47-1067-B31D-00DD010662DA"},
        {"{6b29fc40-ca47-1067-b31d-00dd010662da}", "6B29FC40-CA47-1067-B31D-00DD010662DA"},
        {" { 6b29fc40-ca47 -1067-b31d-00dd0106 62da } ", "6B29FC40-CA47-1067-B31D-00DD010662DA"},
        {"}6b29fc40-ca47-1067-b31d-00dd010662da{", "6B29FC40-CA47-1067-B31D-00DD010662DA"},
        {"6b29fc40ca471067b31d00dd010662da", ""},          // 32 digits, no dashes
        {"6b29fc40-ca47-1067-b31d-00dd010662dg", ""},      // a letter beyond f
        {"6B29FC40-CA47-1067-B31D-00DD010662D", ""},       // one digit short
        {"6B29FC40-CA47-1067-B31D-00DD010662DA0", ""},     // one digit too many
        {"6B29FC40-CA47-1067-B31D-00DD010662DA\t", ""},    // only the space is dropped
        {"6B29FC40-CA471-067-B31D-00DD010662DA", ""},      // a dash out of place
        {"6B29FC40+CA47-1067-B31D-00DD010662DA", ""},
        {"urn:uuid:6B29FC40-CA47-1067-B31D-00DD010662DA", ""},
        {"", ""},
        {"{}", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Teamwork::GuidNormalizat(c.text)) << "text: " << c.text;
}

// Python's uuid module is an independent reading of GUID texts: str(UUID(t)).upper() must be
// what we answer for the forms we accept.
TEST(TeamworkAttributeSets, guidNormalisationMatchesPythonsUuid) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    std::mt19937 random(20261216);
    std::vector<std::string> inputs;
    for (int i = 0; i < 40; ++i) {
        static constexpr char kHex[] = "0123456789abcdefABCDEF";
        std::string t;
        for (int k = 0; k < 32; ++k) {
            if (k == 8 || k == 12 || k == 16 || k == 20) t += '-';
            t += kHex[random() % 22];
        }
        if (i % 2) t = "{" + t + "}";
        inputs.push_back(t);
    }
    std::string script = "import uuid\nfor t in [";
    for (const auto& t : inputs) script += "'" + t + "',";
    script += "]:\n    print(str(uuid.UUID(t)).upper())\n";
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "u.py", script);
    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(python + " " + (dir / "u.py").string(), &out));
    std::string expected;
    for (const auto& t : inputs) expected += Teamwork::GuidNormalizat(t) + "\n";
    EXPECT_EQ(expected, out);
}

TEST(TeamworkAttributeSets, listsFilterInOrder) {
    const std::vector<StareSet> states{{"Composites", 0, {}}, {"FillTypes", 1, {}}, {"Profiles", 0, {}},
                                       {"Surfaces", 2, {"Ana"}}};
    EXPECT_EQ((std::vector<std::string>{"Composites", "Profiles"}), Teamwork::FaraMarcaj(states));
    EXPECT_TRUE(Teamwork::FaraMarcaj({}).empty());
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), Teamwork::DinLista({"b", "c", "a", "B"}, {"a", "b"}));
    EXPECT_TRUE(Teamwork::DinLista({"a"}, {}).empty());
}

TEST(TeamworkAttributeSets, stateMessageOfAllSets) {
    struct Case {
        const char* name;
        std::vector<StareSet> states;
        std::string expected;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"solo wins over everything", {{"FillTypes", 4, {}}, {"Profiles", 5, {}}}, ""},
        {"server silent", {{"FillTypes", 0, {}}, {"Profiles", 4, {}}},
         "Serverul Teamwork nu răspunde. Nu am putut citi rezervările."},
        {"all mine", {{"FillTypes", 1, {}}, {"Profiles", 1, {}}}, "Toate seturile de atribute sunt rezervate de tine."},
        {"one free", {{"FillTypes", 1, {}}, {"Profiles", 0, {}}},
         "Nu sunt rezervate de tine. Setul «Profilele» e liber."},
        {"every kind",
         {{"Composites", 0, {}}, {"FillTypes", 2, {"Ana Pop", "Dan Ionescu"}}, {"Surfaces", 3, {}},
          {"Unknown", 6, {}}, {"Profiles", 1, {}}},
         "Nu sunt rezervate de tine. Setul «Compozitele» e liber. " + kHeldByTwo +
             " Nu ai dreptul să rezervi setul «Suprafețele». Setul «Unknown» nu e în acest proiect."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Teamwork::MesajRezervari(c.states)) << c.name;
}

TEST(TeamworkAttributeSets, reservationAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string> held;
        std::vector<StareSet> states;
        std::vector<RezultatRezervare> results;
        Teamwork::RaspunsRezervare expected;
    };
    const Case cases[] = {
        {"solo project ignores the results",
         {"Profiles"},
         {{"FillTypes", 2, {"Ana"}}, {"Profiles", 5, {}}},
         {{"FillTypes", true, {}, false}},
         {{"Profiles"}, {}, {}, "Proiectul nu e Teamwork. Nu e nimic de rezervat.", true}},
        {"server silent keeps the refusals met before",
         {"Profiles"},
         {{"FillTypes", 2, {"Ana Pop", "Dan Ionescu"}}, {"Surfaces", 4, {}}},
         {{"Composites", true, {}, false}},
         {{"Profiles"}, {}, {kHeldByTwo}, "Serverul Teamwork nu răspunde. Seturile de atribute nu s-au rezervat.",
          false}},
        {"nothing to do",
         {},
         {{"FillTypes", 1, {}}},
         {},
         {{}, {}, {}, "Toate seturile de atribute sunt rezervate de tine.", true}},
        {"one reserved",
         {},
         {{"FillTypes", 0, {}}},
         {{"FillTypes", true, {}, false}},
         {{"FillTypes"}, {"FillTypes"}, {}, "Am rezervat 1 set de atribute. Le eliberez după trimitere.", true}},
        {"two reserved, one already held",
         {"Profiles"},
         {{"Profiles", 0, {}}, {"Surfaces", 0, {}}},
         {{"Profiles", true, {}, false}, {"Surfaces", true, {}, false}},
         {{"Profiles", "Surfaces"},
          {"Profiles", "Surfaces"},
          {},
          "Am rezervat 2 seturi de atribute. Le eliberez după trimitere.",
          true}},
        {"held by two colleagues, nothing reserved",
         {},
         {{"FillTypes", 2, {"Ana Pop", "Dan Ionescu"}}},
         {},
         {{}, {}, {kHeldByTwo}, kHeldByTwo, false}},
        {"some reserved, some refused",
         {},
         {{"Surfaces", 3, {}}},
         {{"Profiles", true, {}, false}, {"Composites", false, {}, true}, {"LineTypes", false, {"Ion"}, false}},
         {{"Profiles"},
          {"Profiles"},
          {"Nu ai dreptul să rezervi setul «Suprafețele».", "Nu ai dreptul să rezervi setul «Compozitele».",
           "Setul «Tipurile de linie» e rezervat de Ion. Cere-i eliberarea, apoi reia."},
          "Am rezervat cele libere. Nu ai dreptul să rezervi setul «Suprafețele». Nu ai dreptul să rezervi setul "
          "«Compozitele». Setul «Tipurile de linie» e rezervat de Ion. Cere-i eliberarea, apoi reia.",
          false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = Teamwork::MesajRezervare(c.held, c.states, c.results);
        EXPECT_EQ(c.expected.detinute, got.detinute);
        EXPECT_EQ(c.expected.rezervate, got.rezervate);
        EXPECT_EQ(c.expected.refuzuri, got.refuzuri);
        EXPECT_EQ(c.expected.mesaj, got.mesaj);
        EXPECT_EQ(c.expected.toateAcordate, got.toateAcordate);
    }
}

TEST(TeamworkAttributeSets, serverMessagesAreRecognisedByTheirStart) {
    EXPECT_TRUE(Teamwork::EsteMesajDeServer("Serverul Teamwork nu răspunde. Nu am putut citi rezervările."));
    EXPECT_TRUE(Teamwork::EsteMesajDeServer("Nu sunt rezervate de tine. Setul «Profilele» e liber."));
    EXPECT_FALSE(Teamwork::EsteMesajDeServer("Nu ai dreptul să rezervi setul «Profilele»."));
    EXPECT_FALSE(Teamwork::EsteMesajDeServer(" Serverul"));
    EXPECT_FALSE(Teamwork::EsteMesajDeServer(""));
}

}  // namespace
