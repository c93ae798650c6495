#include "addon/net/LocuriUrcare.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Uuid.hpp"

namespace QV::Core::Nimbara {
namespace {

TEST(LocuriUrcare, theKeyOfThisCopyOfTheProject) {
    struct Case {
        AcBridge::IdentitateProiect proiect;
        bool mica;
        std::string cheie;
    };
    const Case cases[] = {
        {{true, false, "", ""}, true, ""},
        {{false, false, "/Lucru/Casa Pop.PLN", ""}, true, "solo:\\lucru\\casa pop.pln"},
        {{false, false, "/Lucru/Casă.pln", ""}, false, "solo:\\Lucru\\Casă.pln"},
        {{false, true, "/Lucru/x.pln", "Birou/Plan"}, true, "tw:Birou/Plan"},
        // A shared project is known by its Teamwork name, file or not.
        {{true, true, "", "Plan"}, true, "tw:Plan"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cheie, Asistent::CheiaProiectului(c.proiect, c.mica)) << c.proiect.cale;
}

TEST(LocuriUrcare, placesAreClassedAgainstTheLinkAndThisComputer) {
    LegaturaPlan gol;
    LegaturaPlan cuLoc;
    cuLoc.locuri = {"solo:a"};
    cuLoc.locuriOprite = {"solo:oprit"};
    struct Case {
        const LegaturaPlan* legatura;
        std::vector<std::string> calculator;
        std::string cheie;
        ClasaLoc clasa;
    };
    const Case cases[] = {
        {&cuLoc, {}, "", ClasaLoc::Urca},
        {&gol, {}, "solo:a", ClasaLoc::Primul},
        {&cuLoc, {}, "solo:b", ClasaLoc::Copie},
        {&gol, {"solo:a"}, "solo:b", ClasaLoc::Copie},
        {&gol, {"solo:b"}, "solo:b", ClasaLoc::Urca},
        {&cuLoc, {}, "solo:a", ClasaLoc::Urca},
        {&cuLoc, {"solo:oprit"}, "solo:oprit", ClasaLoc::Oprit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.clasa, ClasaLocului(*c.legatura, c.calculator, c.cheie)) << c.cheie;
}

TEST(LocuriUrcare, editsOfThePlaceLists) {
    LegaturaPlan l;
    l.planId = Uuid::random().toString();
    l.lucrari = {{"cont", "L-1"}};
    l.locuri = {"a"};
    l.locuriOprite = {"b"};
    l.oprita = true;
    AdaugaLocurile(l, {"a", "b", "c"});
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), l.locuri);
    ContinuaPeLoc(l, "b");
    EXPECT_EQ((std::vector<std::string>{"a", "c", "b"}), l.locuri);
    EXPECT_TRUE(l.locuriOprite.empty());
    OpresteLocul(l, "a");
    EXPECT_EQ((std::vector<std::string>{"c", "b"}), l.locuri);
    EXPECT_EQ(std::vector<std::string>{"a"}, l.locuriOprite);

    const LegaturaPlan nou = PlanNouPeLoc(l, "c");
    EXPECT_NE(l.planId, nou.planId);
    auto id = Uuid::parse(nou.planId);
    ASSERT_TRUE(id);
    EXPECT_EQ(0x40, id->bytes()[6] & 0xF0);
    EXPECT_EQ(l.lucrari, nou.lucrari);
    EXPECT_EQ(std::vector<std::string>{"c"}, nou.locuri);
    EXPECT_TRUE(nou.locuriOprite.empty());
    EXPECT_FALSE(nou.oprita);
}

}  // namespace
}  // namespace QV::Core::Nimbara
