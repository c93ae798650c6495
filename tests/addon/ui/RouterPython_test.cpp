// Every built route's replies, a success and an error where it has one, as the page receives them
// through the browser pane, against Python's canonical JSON text: the same bytes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/net/Urcare.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {
namespace {

class NoUpload final : public Svc::IUrcareGhid {
public:
    Svc::VedereUrcare stare() const override {
        Svc::VedereUrcare s;
        s.stare.ora = "12:00";
        s.lucrare = Core::Nimbara::LucrareaAleasa{"L-1", "PUZ „Gară” – etapa 1", true, true, false};
        return s;
    }
    Core::Status raspunde(bool) override { return {}; }
    Core::Status raspunsCopie(Svc::RaspunsCopie) override { return Core::fail(Core::ErrorCode::TeamworkOffline, "offline", "x", -1); }
    Core::Status opresteUrcarea() override { return {}; }
    Core::Status pornesteUrcarea() override { return {}; }
    Svc::RaspunsLucrari lucrari(std::string_view, bool) override {
        return {0, {{"L-1", "Șantier\tnou", "Brașov", "", "planning", {}}}, "", std::nullopt};
    }
    Core::Status alegeLucrare(std::string_view) override { return {}; }
    Svc::RaspunsLucrari planning(std::string_view) override { return {2, {}, "", std::nullopt}; }
};

class RouterPython : public RouterFixture {
protected:
    Core::Uuid a = Core::Uuid::random();
    Core::Uuid b = Core::Uuid::random();
    NoUpload upload;

    void SetUp() override {
        RouterFixture::SetUp();
        const std::int32_t zf = ownLayer("ZFPropusa");
        (void)zone(zf, rect(0, 0, 10, 10), a, "ZFPropusa", "L1a");
        (void)zone(zf, rect(10, 0, 20, 10), b, "ZFPropusa", "ZF03");
        syncModel();
        router().setUrcare(&upload);
    }
};

TEST_F(RouterPython, everyBuiltRouteAnswersPythonsCanonicalText) {
    const std::string ua = a.toString(), ub = b.toString();
    const std::string missing = "0b9e6a52-6a4e-4d0e-9a51-3c2f6f0d7e11";
    const std::vector<std::pair<std::string, json>> calls = {
        {"getHostTheme", json::object()},
        {"uiReady", json{{"spaVersion", "1.0"}}},
        {"getTraseu3dScena", json::object()},
        {"getProjectInfo", json::object()},
        {"randareFilmAduFereastra", json::object()},
        {"randareFilmStare", json::object()},
        {"randareFilmSoare", json{{"azimut", 12.5}, {"altitudine", 1e-7}}},
        {"randareFilmSoare", json{{"azimut", "x"}}},
        {"getCalculations", json::object()},
        {"openToolbarPalette", json::object()},
        {"closeWindow", json::object()},
        {"openParcela", json::object()},
        {"openExport", json::object()},
        {"openImport", json::object()},
        {"openRoute", json{{"route", "#/cauta?q=Ștefănești \"1\"\u0001"}}},
        {"openRoute", json{{"route", "cauta"}}},
        {"openWindow", json{{"route", "#/parcela"}}},
        {"openWindow", json{{"route", 1}}},
        {"getFeature", json{{"featureUuid", ua}}},
        {"getFeature", json{{"featureUuid", missing}}},
        {"setAttributes", json{{"featureUuid", ua}, {"attributes", {{"Observatii", "ăîșț\n\"x\""}, {"Nr", 12.0}}}}},
        {"setAttributes", json{{"featureUuid", ua}, {"attributes", 1}}},
        {"setZoneCode", json{{"featureUuid", ub}, {"cod", "ZF04"}, {"denumire", "Zonă mixtă"}}},
        {"setZoneCode", json{{"featureUuid", ub}}},
        {"setZoneCodeOverride", json{{"featureUuid", ua}, {"codZf", "ZF01"}}},
        {"setZoneCodeOverride", json{{"featureUuid", "abc"}}},
        {"classifySelection", json::object()},
        {"moveZoneClass", json{{"featureUuid", ub}, {"schemaLayerId", "ZFExistenta"}}},
        {"moveZoneClass", json{{"featureUuid", missing}, {"schemaLayerId", "ZFExistenta"}}},
        {"duplicateZoneClass", json{{"featureUuid", ua}, {"schemaLayerId", "ZFExistenta"}}},
        {"duplicateZoneClass", json::object()},
        {"setLayerDates", json{{"schemaLayerId", "ZFPropusa"}, {"dataAprob", "2024-05-01"}}},
        {"setLayerDates", json{{"schemaLayerId", "ZFPropusa"}, {"dataAprob", "2024-02-31"}}},
        {"puneDataAprobarii", json{{"data", "2024-05-01"}}},
        {"puneDataAprobarii", json{{"data", "mâine"}}},
        {"conturPlanCandidat", json::object()},
        {"zoomTo", json{{"featureUuid", ua}, {"fractie", 0.1}}},
        {"zoomTo", json{{"featureUuid", missing}}},
        {"zoomToBox", json{{"minX", 0}, {"minY", 0}, {"maxX", 1e16}, {"maxY", 0.1}}},
        {"zoomToBox", json{{"minX", 0}, {"minY", 0}, {"maxX", 1}, {"maxY", 1}, {"epsg", 3844.5}}},
        {"pickFolder", json::object()},
        {"pickFile", json{{"options", {{"kind", "pdf"}}}}},
        {"getSelection", json::object()},
        {"mapFeatures", json::object()},
        {"getRelations", json{{"featureUuid", ua}}},
        {"getRelations", json{{"featureUuid", "x"}}},
        {"selectFeature", json{{"featureUuid", ua}}},
        {"selectFeature", json{{"featureUuid", missing}}},
        {"getComplianceAnchor", json::object()},
        {"setComplianceAnchor", json{{"siruta", "54975"}, {"codZf", "ZF03"}, {"functiunePropusa", "locuințe\t„noi”"}}},
        {"getComplianceAnchor", json::object()},
        {"getAcoperire", json::object()},
        {"reparaAcoperirea", json{{"comanda", "x"}, {"cursor", 0}}},
        {"getUrcareNimbara", json::object()},
        {"urcareNimbara", json{{"actiune", "lucrari"}}},
        {"urcareNimbara", json{{"actiune", "copie-continua"}}},
        {"urcareNimbara", json{{"actiune", "lucrare-noua"}, {"titlu", "t"}}},
        {"getSelectionSummary", json::object()},
        {"getParcelaSelectata", json::object()},
        {"geomPreview", json{{"kind", "combine"}, {"features", {ua, ub}}}},
        {"geomPreview", json{{"kind", "combine"}, {"features", {"A"}}}},
        {"geomApply", json{{"kind", "combine"}, {"features", {missing}}}},
        {"geomApply", json{{"kind", "combine"}, {"features", {ua, ub}}}},
        {"listRulepacks", json::object()},
        {"runValidation", json::object()},
        {"getValidationStatus", json::object()},
        {"getVerificarePeLoc", json::object()},
        {"getVocabulary", json{{"layerId", "ZFPropusa"}, {"column", "Cod_ZF"}}},
        {"getVocabulary", json{{"layerId", "ZFPropusa"}}},
        {"createRegulationRow", json{{"cod", "L1a"}, {"pot", 40}, {"cut", 0.1}, {"attrs", {{"Nota", "ăîșț\t„x”"}, {"H", 12.0}}}}},
        {"createRegulationRow", json{{"cod", "L1a"}}},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"attrs", {{"Clad_Hmax", 1e-7}, {"CUT", 1e+16}}}}},
        {"upsertRegulationRow", json{{"cod", "L1a"}, {"pot", 1e16}}},
        {"listRegulationRows", json::object()},
        {"getRegulamentGhid", json::object()},
        {"removeRegulationRow", json{{"cod", "L1a"}}},
        {"removeRegulationRow", json{{"cod", "L1a"}}},
        {"racLint", json::object()},
        {"inventarCoordonate", json::object()},
    };
    std::vector<std::string> replies;
    for (const auto& [route, request] : calls) replies.push_back(call(route, request.dump()));

    QV_NEEDS(::QV::Test::missingPython(""));
    QV::Test::TempDir dir;
    std::string lines;
    for (const std::string& t : replies) lines += QV::Test::hex(std::vector<unsigned char>(t.begin(), t.end())) + "\n";
    QV::Test::writeFile(dir / "replies.txt", lines);
    QV::Test::writeFile(dir / "canon.py", R"PY(
import json, sys
for line in open(sys.argv[1]):
    text = bytes.fromhex(line.strip()).decode("utf-8")
    out = json.dumps(json.loads(text), sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    sys.stdout.write(out.encode("utf-8").hex() + "\n")
)PY");
    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(QV::Test::systemPython() + " '" + (dir / "canon.py").string() + "' '" +
                                          (dir / "replies.txt").string() + "'",
                                      &out));
    std::istringstream in(out);
    std::size_t i = 0;
    bool sawSuccess = false, sawError = false;
    for (std::string line; std::getline(in, line); ++i) {
        ASSERT_LT(i, replies.size());
        std::string canonical;
        for (std::size_t k = 0; k + 1 < line.size(); k += 2)
            canonical.push_back(static_cast<char>(std::stoi(line.substr(k, 2), nullptr, 16)));
        EXPECT_EQ(canonical, replies[i]) << calls[i].first << " " << calls[i].second.dump();
        sawSuccess |= replies[i].ends_with("\"ok\":true}");
        sawError |= replies[i].ends_with("\"ok\":false}");
    }
    EXPECT_EQ(replies.size(), i);
    EXPECT_TRUE(sawSuccess && sawError);
}

}  // namespace
}  // namespace QV::Addon::Ui::RouterTest
