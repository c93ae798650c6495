// The count-word rules of the dialogs differ on purpose (where " de " goes, whether 1 takes the
// singular, whether thousands are grouped); one table pins every rule side by side.

#include <gtest/gtest.h>

#include "addon/dialogs/ImportTexte.hpp"
#include "addon/dialogs/PredareRaspunsuri.hpp"
#include "addon/dialogs/PredareTexte.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"
#include "core/Limba.hpp"
#include "core/NumberText.hpp"

namespace QV::Test::NumereCuvinte {
namespace {

using namespace QV::AcBridge;

TEST(NumereCuvinte, eachCountRuleKeepsItsOwnPlaceForDe) {
    Limba::Seteaza(Limba::kRomana);
    const struct {
        std::uint64_t n;
        const char* cuNumar;          // " de " from 20 when n mod 100 is not 1..19; thousands grouped
        const char* cuSubstantiv;     // the singular alone for 1; " de " when n mod 100 is 0 or >= 20
        const char* cuDe;             // no singular; " de " as cuSubstantiv but only from 20
        const char* obiecte;          // " de " for every n from 20
        const char* blocante;         // " de " for every n from 20
        const char* gata;             // documents of a result line: never " de "
    } cases[] = {
        {0, "0 zile", "0 rosturi", "0 ori", "0 obiecte", "0 lucruri opresc predarea.", "Gata: a.zip"},
        {1, "1 zi", "un rost", "1 ori", "1 obiect", "1 lucru oprește predarea.", "Gata: a.zip (1 document)"},
        {2, "2 zile", "2 rosturi", "2 ori", "2 obiecte", "2 lucruri opresc predarea.", "Gata: a.zip (2 documente)"},
        {19, "19 zile", "19 rosturi", "19 ori", "19 obiecte", "19 lucruri opresc predarea.", "Gata: a.zip (19 documente)"},
        {20, "20 de zile", "20 de rosturi", "20 de ori", "20 de obiecte", "20 de lucruri opresc predarea.", "Gata: a.zip (20 documente)"},
        {25, "25 de zile", "25 de rosturi", "25 de ori", "25 de obiecte", "25 de lucruri opresc predarea.", "Gata: a.zip (25 documente)"},
        {100, "100 de zile", "100 de rosturi", "100 de ori", "100 de obiecte", "100 de lucruri opresc predarea.", "Gata: a.zip (100 documente)"},
        {101, "101 zile", "101 rosturi", "101 ori", "101 de obiecte", "101 de lucruri opresc predarea.", "Gata: a.zip (101 documente)"},
        {119, "119 zile", "119 rosturi", "119 ori", "119 de obiecte", "119 de lucruri opresc predarea.", "Gata: a.zip (119 documente)"},
        {120, "120 de zile", "120 de rosturi", "120 de ori", "120 de obiecte", "120 de lucruri opresc predarea.", "Gata: a.zip (120 documente)"},
        {1000, "1.000 de zile", "1000 de rosturi", "1000 de ori", "1000 de obiecte", "1000 de lucruri opresc predarea.", "Gata: a.zip (1000 documente)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(CuNumar(c.n, "zi", "zile"), c.cuNumar);
        EXPECT_EQ(NumarCuSubstantiv(c.n, "un rost", "rosturi"), c.cuSubstantiv);
        EXPECT_EQ(PredareController::NumarCuDe(c.n, "ori"), c.cuDe);
        EXPECT_EQ(TextObiecte(static_cast<std::int64_t>(c.n)), c.obiecte);
        EXPECT_EQ(PredareController::TextBlocante(c.n), c.blocante);
        EXPECT_EQ(PredareController::TextGata("a.zip", c.n, "", false), c.gata);
    }
    // The warnings and codes lines follow the blockers' rule, and say nothing for 0.
    EXPECT_EQ(PredareController::TextAvertismente(0), "");
    EXPECT_EQ(PredareController::TextAvertismente(1), "1 avertisment, care nu oprește predarea.");
    EXPECT_EQ(PredareController::TextAvertismente(101), "101 de avertismente, care nu opresc predarea.");
    EXPECT_EQ(PredareController::TextCoduriFaraRand(0), "");
    EXPECT_EQ(PredareController::TextCoduriFaraRand(1), "1 cod din plan nu are rând de regulament.");
    EXPECT_EQ(PredareController::TextCoduriFaraRand(5), "5 coduri din plan nu au rând de regulament.");
    EXPECT_EQ(PredareController::TextCoduriFaraRand(119), "119 de coduri din plan nu au rând de regulament.");
}

TEST(NumereCuvinte, englishObjectCountsGroupThousands) {
    Limba::Seteaza(Limba::kEngleza);
    EXPECT_EQ(TextObiecte(1), "1 object");
    EXPECT_EQ(TextObiecte(0), "0 objects");
    EXPECT_EQ(TextObiecte(1234), "1,234 objects");
    EXPECT_EQ(NumarInLimba(-1234567), "-1,234,567");
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ(NumarInLimba(-1234567), "-1234567");
    EXPECT_EQ(TextObiecte(-3), "-3 obiecte");
}

TEST(NumereCuvinte, dxfIsTheLastFourBytesOnly) {
    const struct {
        const char* cale;
        bool dxf;
    } cases[] = {{"/p/plan.dxf", true}, {"/p/PLAN.DXF", true}, {".dxf", true}, {"dxf", false},
                 {"/p/plan.dxf.gpkg", false}, {"/p/plan.gpkg", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(EsteDxf(c.cale), c.dxf) << c.cale;
}

}  // namespace
}  // namespace QV::Test::NumereCuvinte
