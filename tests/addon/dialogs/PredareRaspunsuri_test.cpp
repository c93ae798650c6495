// The hand-over's answers read leniently: attachments, slots, validation rows, the territorial
// balance, the export's skipped areas and gaps, the duplicate-value detail and the export request.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "addon/dialogs/PredareRaspunsuri.hpp"

namespace QV::Test::PredareRaspunsuri {
namespace {

using nlohmann::json;
using namespace QV::AcBridge;
using namespace QV::AcBridge::PredareController;

TEST(PredareRaspunsuri, attachmentsAreAvailableUnlessSaidFalse) {
    const auto docs = CitesteDocumentele(json::parse(R"({"attachments":[
        {"subfolder":"4_Avize_acorduri","category":"L","title":"Aviz ISU","sourcePath":"/p/isu.pdf"},
        {"title":"Plan","available":false},
        {"title":"Memoriu","available":"no"},
        7]})"));
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs[0], (DocumentAtasat{"4_Avize_acorduri", "L", "Aviz ISU", "/p/isu.pdf", true}));
    EXPECT_FALSE(docs[1].available);
    EXPECT_TRUE(docs[2].available);
    EXPECT_EQ(docs[3], DocumentAtasat{});
    EXPECT_TRUE(CitesteDocumentele(json::parse(R"({"attachments":{}})")).empty());
    EXPECT_TRUE(CitesteDocumentele(json::array()).empty());
}

TEST(PredareRaspunsuri, slotsWithoutAFolderAreSkipped) {
    const auto sloturi = CitesteSloturile(json::parse(R"({"documentSlots":[
        {"subfolder":"1_Studii_fundamentare","required":true,"filled":false},
        {"subfolder":"","required":true}, {"required":true}, "x",
        {"subfolder":"4_Avize_acorduri","required":"true","filled":true}]})"));
    EXPECT_EQ(sloturi, (std::vector<SlotDocument>{{"1_Studii_fundamentare", true, false}, {"4_Avize_acorduri", false, true}}));
}

TEST(PredareRaspunsuri, validationKeepsOnlyFailedBlockers) {
    const StareVerificare v = CitesteVerificarea(json::parse(R"({"validation":{
        "green":false,"blockerCount":2,"warningCount":-1,"passCount":40,"changeCursor":917,
        "rows":[
          {"nr":"1","regula":"R1","mesaj":"Lipsește limita UAT","alerta":"Blocker","status":"Fail"},
          {"nr":"2","regula":"R2","mesaj":"x","alerta":"Blocker","status":"Pass"},
          {"nr":"3","regula":"R3","mesaj":"x","alerta":"blocker","status":"Fail"},
          {"nr":"4","regula":"R4","mesaj":"x","alerta":"Warning","status":"Fail"},
          {"nr":"5","regula":"R5","mesaj":"Nu s-a putut evalua.","alerta":"Blocker","status":"Error"}]}})"));
    EXPECT_TRUE(v.citit);
    EXPECT_FALSE(v.green);
    EXPECT_EQ(v.blockerCount, 2);
    EXPECT_EQ(v.warningCount, 0);
    EXPECT_EQ(v.passCount, 40);
    EXPECT_EQ(v.changeCursor, 917);
    EXPECT_EQ(v.randuri, (std::vector<RandBlocant>{{"1", "R1", "Lipsește limita UAT", "Lipsește limita UAT."},
                                                   {"5", "R5", "Nu s-a putut evalua.", "Nu s-a putut evalua."}}));
    EXPECT_FALSE(CitesteVerificarea(json::parse(R"({"validation":[]})")).citit);
    EXPECT_TRUE(CitesteVerificarea(json::parse(R"({"validation":{"green":true}})")).green);
}

TEST(PredareRaspunsuri, balanceNeedsRowsAndTotalAndIsUsableWithAUnit) {
    const json plin = json::parse(R"({"randuri":[{"cod":"L","denumire":"Locuințe","existent":"1,20","existentProcent":"10,0",
        "propus":"2,40","propusProcent":"20,0"}, 5],"total":{"cod":"","denumire":"Total","existent":"12,00"},
        "unitate":"ha","tipPlan":"PUZ","taiatLaIntravilan":true,"zoneExistente":3,"zonePropuse":4,
        "acoperire":["zonele acoperă 98%","",1],"csv":"/o/bilant.csv","eroare":""})");
    const BilantTeritorial b = ParseBilant(plin);
    EXPECT_TRUE(b.ok);
    ASSERT_EQ(b.randuri.size(), 1u);
    EXPECT_EQ(b.randuri[0], (RandBilant{"L", "Locuințe", "1,20", "10,0", "2,40", "20,0"}));
    EXPECT_EQ(b.total, (RandBilant{"", "Total", "12,00", "", "", ""}));
    EXPECT_EQ(b.tipPlan, "PUZ");
    EXPECT_TRUE(b.taiatLaIntravilan);
    EXPECT_EQ(b.zoneExistente, 3);
    EXPECT_EQ(b.zonePropuse, 4);
    EXPECT_EQ(b.acoperire, (std::vector<std::string>{"zonele acoperă 98%"}));
    EXPECT_EQ(b.csv, "/o/bilant.csv");

    json faraUnitate = plin;
    faraUnitate["unitate"] = "";
    const BilantTeritorial fu = ParseBilant(faraUnitate);
    EXPECT_FALSE(fu.ok);
    EXPECT_EQ(fu.randuri.size(), 1u);

    json faraTotal = plin;
    faraTotal.erase("total");
    faraTotal["eroare"] = "zonele nu au cod";
    const BilantTeritorial ft = ParseBilant(faraTotal);
    EXPECT_FALSE(ft.ok);
    EXPECT_TRUE(ft.randuri.empty());
    EXPECT_TRUE(ft.unitate.empty());
    EXPECT_EQ(ft.eroare, "zonele nu au cod");
    EXPECT_EQ(ft.csv, "/o/bilant.csv");
    EXPECT_FALSE(ParseBilant(json("ha")).ok);
}

TEST(PredareRaspunsuri, balanceFailureTexts) {
    EXPECT_EQ(MesajBilantEsuat("E_NOT_READY"), "Bilanțul nu s-a putut calcula acum: Quorvia nu a citit încă planul acestui proiect.");
    EXPECT_EQ(MesajBilantEsuat("E_INTERNAL"), "Bilanțul nu s-a putut calcula acum (E_INTERNAL).");
    EXPECT_EQ(MesajBilantEsuat("?"), "Bilanțul nu s-a putut calcula acum (?).");
    EXPECT_EQ(MesajBilantEsuat(""), "Bilanțul nu s-a putut calcula acum: răspunsul nu are forma unui bilanț.");
}

TEST(PredareRaspunsuri, exportFiguresAreReadAndClamped) {
    const json exp = json::parse(R"({"rosturiCifre":{"gasite":3,"inchise":5},
        "calcSkipped":{"elements":4,"other":2,"offline":true,"heldBy":["Ana","",3,"Ion"],"layers":"ZFPropusa"}})");
    const RosturiCifre r = RosturiDinRaspuns(exp);
    EXPECT_EQ(r.gasite, 3);
    EXPECT_EQ(r.inchise, 3);
    const CalculeSarite c = CitesteCalculeleSarite(exp);
    EXPECT_EQ(c.elements, 4);
    EXPECT_EQ(c.other, 2);
    EXPECT_TRUE(c.offline);
    EXPECT_EQ(c.heldBy, (std::vector<std::string>{"Ana", "Ion"}));
    EXPECT_TRUE(c.layers.empty());

    const RosturiCifre gol = RosturiDinRaspuns(json::parse(R"({"rosturiCifre":[3,5]})"));
    EXPECT_EQ(gol.gasite, 0);
    EXPECT_EQ(gol.inchise, 0);
    EXPECT_EQ(CitesteCalculeleSarite(json::object()).elements, 0);
}

TEST(PredareRaspunsuri, duplicateDetailNeedsFiveFieldsAndRealCounts) {
    const DuplicatMdlpa d = CitesteDuplicatul("ZFPropusa\x1f" "Cod_ZF\x1f\x1f" "12\x1f" "0");
    EXPECT_TRUE(d.valid);
    EXPECT_EQ(d.strat, "ZFPropusa");
    EXPECT_EQ(d.coloana, "Cod_ZF");
    EXPECT_EQ(d.valoare, "");
    EXPECT_EQ(d.aparitii, 12);
    EXPECT_EQ(d.altele, 0);
    EXPECT_TRUE(CitesteDuplicatul("L\x1f" "C\x1fv\x1f" "999999999\x1f" "999999999").valid);
    for (const char* rau : {"L\x1f" "C\x1fv\x1f" "3", "L\x1f" "C\x1fv\x1f" "1\x1f" "0", "L\x1f\x1fv\x1f" "3\x1f" "0",
                            "L\x1f" "C\x1fv\x1f" "1000000000\x1f" "0", "L\x1f" "C\x1fv\x1f" "3\x1f" "0\x1f", "", "L\x1f" "C\x1fv\x1f" "3\x1f" "-1"})
        EXPECT_FALSE(CitesteDuplicatul(rau).valid) << rau;
}

TEST(PredareRaspunsuri, exportRequestCarriesTheDerogationOnlyWhenGiven) {
    EXPECT_EQ(CerereExport("/o", std::nullopt), json::parse(R"({"outputDir":"/o"})"));
    EXPECT_EQ(CerereExport("/o", Derogare{"aviz în lucru", "Ana Pop"}),
              json::parse(R"({"outputDir":"/o","override":{"reason":"aviz în lucru","user":"Ana Pop"}})"));
}

TEST(PredareRaspunsuri, listJoining) {
    EXPECT_EQ(Insiruie({}), "");
    EXPECT_EQ(Insiruie({"a", "b", "c"}), "a, b, c");
    EXPECT_EQ(Insiruie({"", "b"}), "b");
    EXPECT_EQ(Insiruie({"a", "", "c"}), "a, , c");
    std::string t;
    AdaugaCuPunctVirgula(t, "unu");
    AdaugaCuPunctVirgula(t, "doi");
    EXPECT_EQ(t, "unu; doi");
}

}  // namespace
}  // namespace QV::Test::PredareRaspunsuri
