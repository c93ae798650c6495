#include "route/DefinitiiObiect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/Limba.hpp"

using namespace QV;

namespace {

int liniiCuPrefix(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    int n = 0;
    for (std::string linie; std::getline(in, linie);)
        if (linie.rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(DefinitiiObiect, bothWordingsListTheSameParametersInTheSameOrder) {
    const auto& ro = Traseu::ParametriObiect(0);
    const auto& en = Traseu::ParametriObiect(1);
    ASSERT_EQ(ro.size(), 173u);
    ASSERT_EQ(en.size(), 173u);
    for (std::size_t i = 0; i < ro.size(); ++i) {
        SCOPED_TRACE(ro[i].nume);
        EXPECT_EQ(ro[i].nume, en[i].nume);
        EXPECT_EQ(ro[i].tip, en[i].tip);
        EXPECT_EQ(ro[i].implicit, en[i].implicit);
        EXPECT_EQ(ro[i].vizibil, en[i].vizibil);
        EXPECT_NE(ro[i].descriere, en[i].descriere);
    }
    // Any wording other than 1 is the product's own.
    EXPECT_EQ(&Traseu::ParametriObiect(7), &ro);
}

TEST(DefinitiiObiect, listLayoutMatchesWhatTheScriptsAndHostRelyOn) {
    const auto& ro = Traseu::ParametriObiect(0);
    struct Caz {
        std::size_t pozitie;
        const char* nume;
        int tip;
        double implicit;
        bool vizibil;
        const char* ro;
        const char* en;
    };
    const Caz cazuri[] = {
        {0, "caro", 0, 0, false, "Anvelopa caroseriei (x, y, stare)", "Body envelope (x, y, state)"},
        {22, "rz", 4, 0, false, "Razele virajelor", "Turning radii"},
        {57, "nCorp", 6, 1, false, "Corpuri (1 rigid, 2 articulat)", "Bodies (1 rigid, 2 articulated)"},
        {70, "scv", 6, 0, false, "Date Quorvia: versiunea scriptului", "Vinzo data: script version"},
        {71, "d01", 5, 0, false, "Date Quorvia 1", "Vinzo data 1"},
        {77, "d07", 5, 0, false, "Date Quorvia 7", "Vinzo data 7"},
        {134, "d64", 5, 0, false, "Date Quorvia 64", "Vinzo data 64"},
        {135, "v3d", 6, 2, true, "Vehicule 3D (secțiuni, fațade, 3D)", "3D vehicles (sections, elevations, 3D)"},
        {141, "aCtr", 8, 0, true, "Contururi din 5 în 5 m", "Outlines every 5 m"},
        {147, "ltX", 10, 0, true, "Linia drumului barei", "Bumper path line"},
        {171, "pOK", 11, 0, true, "Pana \"fără conflicte\"", "\"No conflicts\" pen"},
        {172, "pF", 11, 0, true, "Pana contururilor din 5 în 5 m", "Pen of the outlines every 5 m"},
    };
    const auto& en = Traseu::ParametriObiect(1);
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        const auto& d = ro[c.pozitie];
        EXPECT_EQ(d.nume, c.nume);
        EXPECT_EQ(d.tip, c.tip);
        EXPECT_EQ(d.implicit, c.implicit);
        EXPECT_EQ(d.vizibil, c.vizibil);
        EXPECT_EQ(d.descriere, c.ro);
        EXPECT_EQ(en[c.pozitie].descriere, c.en);
    }
    // Names are unique: the host finds each parameter by exact name.
    std::vector<std::string> nume;
    for (const auto& d : ro) nume.push_back(d.nume);
    std::sort(nume.begin(), nume.end());
    EXPECT_EQ(std::adjacent_find(nume.begin(), nume.end()), nume.end());
}

TEST(DefinitiiObiect, penParametersFollowThePenDefaults) {
    const auto& creioane = Traseu::ValoriImpliciteParametri();
    ASSERT_EQ(creioane.size(), 25u);
    const auto& ro = Traseu::ParametriObiect(0);
    for (std::size_t i = 0; i < creioane.size(); ++i) {
        EXPECT_EQ(ro[148 + i].nume, creioane[i].nume);
        EXPECT_EQ(ro[148 + i].tip, 11);
    }
    EXPECT_EQ(creioane[1].nume, "pA");
    EXPECT_DOUBLE_EQ(creioane[1].albastru, 0.75);
    EXPECT_DOUBLE_EQ(creioane[1].grosime, 0.35);
}

TEST(DefinitiiObiect, editDataNamesHaveTwoDigits) {
    EXPECT_EQ(Traseu::NumeDateEditare(1), "d01");
    EXPECT_EQ(Traseu::NumeDateEditare(9), "d09");
    EXPECT_EQ(Traseu::NumeDateEditare(64), "d64");
}

TEST(DefinitiiObiect, parameterScriptHidesExactlyTheFixedParameters) {
    for (int varianta : {0, 1}) {
        SCOPED_TRACE(varianta);
        const std::string s = Traseu::ScriptParametri(varianta);
        EXPECT_EQ(liniiCuPrefix(s, "hideparameter "), 135);
        EXPECT_EQ(s.find("hideparameter \"v3d\""), std::string::npos);
        EXPECT_EQ(s.find("hideparameter \"pF\""), std::string::npos);
        EXPECT_NE(s.find("hideparameter \"d64\"\n"), std::string::npos);
        EXPECT_EQ(liniiCuPrefix(s, "values{2} \"v3d\", 0, "), 1);
        EXPECT_EQ(s.back(), '\n');
    }
    EXPECT_EQ(Traseu::ScriptParametri(0).rfind(
                  "! Quorvia: tablourile si datele de editare nu se editeaza de mana (Quorvia le rescrie).\n", 0),
              0u);
    EXPECT_NE(Traseu::ScriptParametri(1).find(
                  "values{2} \"v3d\", 0, \"None\", 1, \"Only at the end of the path\", 2, \"At every chosen point\"\n"),
              std::string::npos);
}

TEST(DefinitiiObiect, objectNameFollowsLanguageButNotTheStoredPartName) {
    const int inainte = Limba::Curenta();
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(Traseu::NumeObiect(0), "Quorvia vehicle path");
    EXPECT_EQ(Traseu::NumeObiect(1), "Vinzo vehicle path");
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ(Traseu::NumeObiect(0), "Traseu vehicul Quorvia");
    EXPECT_EQ(Traseu::NumeObiect(1), "Vinzo vehicle path");
    Limba::Seteaza(inainte);
    EXPECT_EQ(Traseu::DescriereObiect(0).rfind("Traseul unui vehicul (camion, autospeciala), scris de Quorvia: ", 0), 0u);
    EXPECT_EQ(Traseu::DescriereObiect(1).rfind("The path of a vehicle", 0), 0u);
}

TEST(CreionulCelMaiApropiat, choosesByColourThenWidth) {
    using Traseu::CreionGazda;
    struct Caz {
        const char* nume;
        std::vector<CreionGazda> creioane;
        Traseu::CreionImplicit tinta;
        std::int32_t asteptat;
    };
    const Caz cazuri[] = {
        {"empty table", {}, {"x", 0, 0, 0, 0.18}, 1},
        {"nearest colour", {{4, 1, 0, 0, 0.18}, {7, 0, 0, 0.1, 0.5}}, {"x", 0, 0, 0, 0}, 7},
        {"equal pens: the first", {{3, 0.2, 0.2, 0.2, 0.25}, {9, 0.2, 0.2, 0.2, 0.25}}, {"x", 0.2, 0.2, 0.2, 0.25}, 3},
        {"width 0 ignores widths", {{2, 0, 0, 0, 2.0}, {5, 0, 0, 0, 0.18}}, {"x", 0, 0, 0, 0}, 2},
        {"width picks among near colours", {{2, 0, 0, 0, 2.0}, {5, 0.1, 0, 0, 0.18}}, {"x", 0, 0, 0, 0.18}, 5},
        {"colour outside the 0.02 band loses", {{2, 0, 0, 0, 2.0}, {5, 0.2, 0, 0, 0.18}}, {"x", 0, 0, 0, 0.18}, 2},
        {"width tie: smaller colour distance", {{2, 0.1, 0, 0, 0.18}, {5, 0, 0, 0, 0.18}}, {"x", 0, 0, 0, 0.18}, 5},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.nume);
        EXPECT_EQ(Traseu::CreionulCelMaiApropiat(c.creioane, c.tinta), c.asteptat);
    }
}

}  // namespace
