#include "addon/net/SetPublicare.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zoning/Simbologie.hpp"

namespace QV::Addon::Svc {
namespace {

using nlohmann::json;

TEST(SetPublicare, theRequestNamesTheSetAndTheViewAndHoldsEveryOfficialPen) {
    const auto cerere = NumeSetPublicare();
    EXPECT_EQ("Quorvia Ordinul 1022", cerere.numeSet);
    EXPECT_EQ("Quorvia \xC2\xB7 Planul", cerere.numeVedere);
    const auto tabel = Simbologie::TabelCreioane();
    ASSERT_EQ(60u, tabel.intrari.size());
    ASSERT_EQ(tabel.intrari.size(), cerere.creioane.size());
    for (std::size_t i = 0; i < tabel.intrari.size(); ++i) {
        const auto& p = cerere.creioane[i];
        const auto& t = tabel.intrari[i];
        EXPECT_EQ(t.numar, p.index) << i;
        EXPECT_EQ(t.culoare, (Simbologie::Rgb{p.r, p.g, p.b})) << i;
    }
    EXPECT_EQ(181, cerere.creioane.front().index);
}

TEST(SetPublicare, theStateKeepsTheHostsValuesUnderTheirNames) {
    struct Case {
        AcBridge::IAcHost::StareCuloriOficiale stare;
        const char* data;
    };
    const Case cases[] = {
        // Reading a project without the set: the names are still there.
        {{},
         R"({"creioaneAltfel":-1,"indexSet":0,"numeSet":"Quorvia Ordinul 1022","numeVedere":"Quorvia · Planul",)"
         R"("proiectPartajat":false,"setExista":false,"setNou":false,"vedereLegata":false,"vedereNoua":false,)"
         R"("vedereRamasa":false,"vederiCuNumele":0})"},
        // A negative count from the host goes through unchanged.
        {{true, 7, -3, 2, true, false, true, false, true},
         R"({"creioaneAltfel":-3,"indexSet":7,"numeSet":"Quorvia Ordinul 1022","numeVedere":"Quorvia · Planul",)"
         R"("proiectPartajat":true,"setExista":true,"setNou":true,"vedereLegata":true,"vedereNoua":false,)"
         R"("vedereRamasa":false,"vederiCuNumele":2})"},
        {{false, 0, 5, 1, false, true, false, true, false},
         R"({"creioaneAltfel":5,"indexSet":0,"numeSet":"Quorvia Ordinul 1022","numeVedere":"Quorvia · Planul",)"
         R"("proiectPartajat":false,"setExista":false,"setNou":false,"vedereLegata":false,"vedereNoua":true,)"
         R"("vedereRamasa":true,"vederiCuNumele":1})"},
    };
    for (const Case& c : cases) EXPECT_EQ(json::parse(c.data), StareSetPublicare(c.stare));
}

}  // namespace
}  // namespace QV::Addon::Svc
