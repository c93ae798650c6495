// The assistant's import path: none, a whole path to a .dxf or a .gpkg, or a refusal with its text.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "addon/dialogs/VerificaCaleaImportului.hpp"
#include "core/Limba.hpp"

namespace QV::Test::CaleaImportului {
namespace {

using nlohmann::json;
using namespace QV::AcBridge;

TEST(VerificaCaleaImportului, acceptsWholePathsToDxfAndGpkgOnly) {
    Limba::Seteaza(Limba::kRomana);
    const std::string caTextRo = "path e calea întreagă a fișierului, ca text (de pildă C:\\Proiecte\\plan.dxf).";
    const std::string intreagaRo = "Calea trebuie să fie întreagă, de la disc (C:\\... pe Windows, /Users/... pe Mac), nu doar numele "
                                   "fișierului. Fără cale, fereastra se deschide goală și omul îl alege.";
    const std::string dwgRo = "Un .dwg nu trece prin importul Quorvia. Îl aduce Archicad singur, cu comenzile lui pentru DWG "
                              "(Merge sau Attach Xref), sau îl salvezi ca .dxf și îl imporți de aici.";
    const std::string altulRo = "Importul Quorvia citește un .dxf (intră ca context, citit în Stereo 70) sau un .gpkg (planul "
                                "autorat). Alt fel de fișier nu se aduce de aici.";
    const struct {
        json argumente;
        FelFisierImport fel;
        std::string cale, nume;
        bool valid;
        std::string mesaj;
    } cases[] = {
        {json::object(), FelFisierImport::Niciunul, "", "", true, ""},
        {json{{"path", nullptr}}, FelFisierImport::Niciunul, "", "", true, ""},
        {json{{"path", " \t\r\n"}}, FelFisierImport::Niciunul, "", "", true, ""},
        {json{{"path", 5}}, FelFisierImport::Niciunul, "", "", false, caTextRo},
        {json{{"path", json::array({"/a.dxf"})}}, FelFisierImport::Niciunul, "", "", false, caTextRo},
        {json{{"path", " /home/ana/plan.DXF\n"}}, FelFisierImport::Dxf, "/home/ana/plan.DXF", "plan.DXF", true, ""},
        {json{{"path", "C:\\Proiecte\\plan.gpkg"}}, FelFisierImport::GeoPackage, "C:\\Proiecte\\plan.gpkg", "plan.gpkg", true, ""},
        {json{{"path", "d:/p/plan.Gpkg"}}, FelFisierImport::GeoPackage, "d:/p/plan.Gpkg", "plan.Gpkg", true, ""},
        {json{{"path", "\\\\server\\share\\a.dxf"}}, FelFisierImport::Dxf, "\\\\server\\share\\a.dxf", "a.dxf", true, ""},
        {json{{"path", "plan.dxf"}}, FelFisierImport::Niciunul, "", "", false, intreagaRo},
        {json{{"path", "C:plan.dxf"}}, FelFisierImport::Niciunul, "", "", false, intreagaRo},
        {json{{"path", "\\p\\plan.dxf"}}, FelFisierImport::Niciunul, "", "", false, intreagaRo},
        {json{{"path", "-/plan.dxf"}}, FelFisierImport::Niciunul, "", "", false, intreagaRo},
        {json{{"path", "/p/plan.dwg"}}, FelFisierImport::Niciunul, "", "", false, dwgRo},
        {json{{"path", "/p/plan.shp"}}, FelFisierImport::Niciunul, "", "", false, altulRo},
        {json{{"path", "/p.dxf/plan"}}, FelFisierImport::Niciunul, "", "", false, altulRo},
        {json{{"path", "/p/plan.dxf.gpkg"}}, FelFisierImport::GeoPackage, "/p/plan.dxf.gpkg", "plan.dxf.gpkg", true, ""},
    };
    for (const auto& c : cases) {
        std::string mesaj;
        const CaleImport r = VerificaCaleaImportului(c.argumente, &mesaj);
        EXPECT_EQ(r.fel, c.fel) << c.argumente;
        EXPECT_EQ(r.cale, c.cale) << c.argumente;
        EXPECT_EQ(r.numeFisier, c.nume) << c.argumente;
        EXPECT_EQ(r.valid, c.valid) << c.argumente;
        EXPECT_EQ(mesaj, c.mesaj) << c.argumente;
    }
    EXPECT_FALSE(VerificaCaleaImportului(json{{"path", "x.dxf"}}).valid);  // no message wanted

    Limba::Seteaza(Limba::kEngleza);
    std::string mesaj;
    VerificaCaleaImportului(json{{"path", "/p/plan.dwg"}}, &mesaj);
    EXPECT_EQ(mesaj, "A .dwg does not go through the Quorvia import. Archicad brings it in itself, with its DWG commands "
                     "(Merge or Attach Xref), or you save it as .dxf and import it from here.");
    Limba::Seteaza(Limba::kRomana);
}

}  // namespace
}  // namespace QV::Test::CaleaImportului
