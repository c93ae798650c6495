// A validation row's finding in the interface language: the executors' English (and their
// Romanian without diacritics) as the user reads it, the UUIDs, codes and numbers kept.

#include <gtest/gtest.h>

#include <string>

#include "addon/validation/TextVerificare.hpp"
#include "core/Limba.hpp"

namespace QV::Addon::Validare {
namespace {

struct Case {
    int limba;
    const char* executor;
    const char* shown;
};

TEST(TextVerificare, findingsReadInTheInterfaceLanguage) {
    const Case cases[] = {
        {Limba::kRomana, "2 column(s) lack data: Tip_ZF (2 null/missing); HILUCS_N1 / HILUCS_N2 (1 null/missing)",
         "2 coloane fără date: Tip_ZF (2 valori goale sau lipsă); HILUCS_N1 / HILUCS_N2 (1 valoare goală sau lipsă)"},
        {Limba::kRomana, "1 column(s) lack data: Data_aprob (entirely null)", "1 coloană fără date: Data_aprob (goală peste tot)"},
        {Limba::kRomana, "Cod_ZF [check_cod]: 21 invalid: a, b", "Cod_ZF [check_cod]: 21 de valori nevalide: a, b"},
        {Limba::kRomana, "rule-39: Cod_ZF 'ZF99' is not a known code",
         "regula 39: Cod_ZF „ZF99” nu este un cod din vocabularul pachetului"},
        {Limba::kRomana, "PlanSpatial.AriePlan=1.930000 ha != sum(ZFPropusa.Arie_ZF)=0.894400 ha",
         "PlanSpatial.AriePlan=1.930000 ha ≠ suma(ZFPropusa.Arie_ZF)=0.894400 ha"},
        {Limba::kRomana, "PlanSpatial area 19272.000000 is not covered by: ZFPropusa area 8944.000000 differs by 10328.000000 m2",
         "aria PlanSpatial de 19272.000000 nu este acoperită de: aria ZFPropusa de 8944.000000 diferă cu 10328.000000 m²"},
        {Limba::kRomana, "1 ZFPropusa feature(s) lack Arie_ZF: u1.Arie_ZF (missing/non-numeric)",
         "1 entitate din ZFPropusa fără Arie_ZF: u1.Arie_ZF (lipsă sau nenumeric)"},
        {Limba::kRomana, "PlanSpatial.AriePlan missing/non-numeric", "PlanSpatial.AriePlan lipsă sau nenumeric"},
        {Limba::kRomana, "2 area mismatch(es): u1: computed 1.230000 != stored 1.400000; u2 (null geometry)",
         "2 arii nepotrivite: u1: calculat 1.230000 ≠ înscris 1.400000; u2 (fără geometrie)"},
        {Limba::kRomana, "rule type 49 not implemented locally — run the official validator",
         "regula de tipul 49 nu se verifică local — rulați validatorul oficial"},
        {Limba::kRomana, "Stratul PlanSpatial nu contine siruta", "Stratul PlanSpatial nu conține SIRUTA"},
        {Limba::kRomana, "store read failed: disk I/O error", "citirea depozitului de lucru a eșuat: disk I/O error"},
        {Limba::kRomana, "a finding no reading knows", "a finding no reading knows"},
        {Limba::kRomana, "", ""},
        {Limba::kEngleza, "2 column(s) lack data: Tip_ZF (2 null/missing)", "2 column(s) lack data: Tip_ZF (2 null/missing)"},
        {Limba::kEngleza, "Stratul PlanSpatial nu contine siruta", "Layer PlanSpatial holds no SIRUTA"},
        {Limba::kEngleza, "Nu exista fisierul GPKG", "The GPKG file is missing"},
    };
    for (const Case& c : cases) {
        Limba::Seteaza(c.limba);
        EXPECT_EQ(c.shown, VerificareInLimba(c.executor)) << c.executor;
    }
    Limba::Seteaza(Limba::kRomana);
}

}  // namespace
}  // namespace QV::Addon::Validare
