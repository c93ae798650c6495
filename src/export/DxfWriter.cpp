#include "export/DxfWriter.hpp"

#include <cstdio>
#include <fstream>
#include <span>
#include <string_view>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>

#include "core/Uuid.hpp"

namespace QV::Core::Export {

namespace {

// The templates as DXF group pairs, one record per entry: groups separated by "|", each its code,
// a blank and its value ("3" alone: an empty value). A record opens with group 0 (the record's
// name) or, in the HEADER section, group 9 (the variable's name); "0!" is a group 0 written as a
// bare "0" without its leading blanks.
constexpr const char* kAntetDxf[] = {
    "0 SECTION|2 HEADER",
    "9 $ACADVER|1 AC1018",
    "9 $ACADMAINTVER|70 0",
    "9 $DWGCODEPAGE|3 ANSI_1252",
    "9 $EXTMIN|10 30.0|20 49.75|30 0.0",
    "9 $EXTMAX|10 130.5|20 163.1318914119703|30 0.0",
    "9 $LIMMIN|10 0.0|20 0.0",
    "9 $LIMMAX|10 12.0|20 9.0",
    "9 $ORTHOMODE|70 0",
    "9 $REGENMODE|70 1",
    "9 $FILLMODE|70 1",
    "9 $QTEXTMODE|70 0",
    "9 $MIRRTEXT|70 1",
    "9 $LTSCALE|40 1.0",
    "9 $ATTMODE|70 1",
    "9 $TEXTSIZE|40 0.2",
    "9 $TRACEWID|40 0.05",
    "9 $TEXTSTYLE|7 Standard",
    "9 $CLAYER|8 0",
    "9 $CELTYPE|6 ByLayer",
    "9 $CECOLOR|62 256",
    "9 $CELTSCALE|40 1.0",
    "9 $DISPSILH|70 0",
    "9 $LUNITS|70 2",
    "9 $LUPREC|70 4",
    "9 $SKETCHINC|40 0.1",
    "9 $FILLETRAD|40 0.5",
    "9 $AUNITS|70 0",
    "9 $AUPREC|70 0",
    "9 $MENU|1 .",
    "9 $ELEVATION|40 0.0",
    "9 $PELEVATION|40 0.0",
    "9 $THICKNESS|40 0.0",
    "9 $LIMCHECK|70 0",
    "9 $CHAMFERA|40 0.5",
    "9 $CHAMFERB|40 0.5",
    "9 $CHAMFERC|40 1.0",
    "9 $CHAMFERD|40 0.0",
    "9 $SKPOLY|70 0",
    "9 $ANGBASE|50 0.0",
    "9 $ANGDIR|70 0",
    "9 $PDMODE|70 0",
    "9 $PDSIZE|40 0.0",
    "9 $PLINEWID|40 0.0",
    "9 $SPLFRAME|70 0",
    "9 $SPLINETYPE|70 6",
    "9 $SPLINESEGS|70 8",
    "9 $HANDSEED|5 44",
    "9 $SURFTAB1|70 6",
    "9 $SURFTAB2|70 6",
    "9 $SURFTYPE|70 6",
    "9 $SURFU|70 6",
    "9 $SURFV|70 6",
    "9 $UCSBASE|2",
    "9 $UCSNAME|2",
    "9 $UCSORG|10 0.0|20 0.0|30 0.0",
    "9 $UCSXDIR|10 1.0|20 0.0|30 0.0",
    "9 $UCSYDIR|10 0.0|20 1.0|30 0.0",
    "9 $UCSORTHOREF|2",
    "9 $UCSORTHOVIEW|70 0",
    "9 $UCSORGTOP|10 0.0|20 0.0|30 0.0",
    "9 $UCSORGBOTTOM|10 0.0|20 0.0|30 0.0",
    "9 $UCSORGLEFT|10 0.0|20 0.0|30 0.0",
    "9 $UCSORGRIGHT|10 0.0|20 0.0|30 0.0",
    "9 $UCSORGFRONT|10 0.0|20 0.0|30 0.0",
    "9 $UCSORGBACK|10 0.0|20 0.0|30 0.0",
    "9 $PUCSBASE|2",
    "9 $PUCSNAME|2",
    "9 $PUCSORG|10 0.0|20 0.0|30 0.0",
    "9 $PUCSXDIR|10 1.0|20 0.0|30 0.0",
    "9 $PUCSYDIR|10 0.0|20 1.0|30 0.0",
    "9 $PUCSORTHOREF|2",
    "9 $PUCSORTHOVIEW|70 0",
    "9 $PUCSORGTOP|10 0.0|20 0.0|30 0.0",
    "9 $PUCSORGBOTTOM|10 0.0|20 0.0|30 0.0",
    "9 $PUCSORGLEFT|10 0.0|20 0.0|30 0.0",
    "9 $PUCSORGRIGHT|10 0.0|20 0.0|30 0.0",
    "9 $PUCSORGFRONT|10 0.0|20 0.0|30 0.0",
    "9 $PUCSORGBACK|10 0.0|20 0.0|30 0.0",
    "9 $WORLDVIEW|70 1",
    "9 $SHADEDGE|70 3",
    "9 $SHADEDIF|70 70",
    "9 $TILEMODE|70 1",
    "9 $MAXACTVP|70 64",
    "9 $PINSBASE|10 0.0|20 0.0|30 0.0",
    "9 $PLIMCHECK|70 0",
    "9 $PEXTMIN|10 1.000000000000000E+20|20 1.000000000000000E+20|30 1.000000000000000E+20",
    "9 $PEXTMAX|10 -1.000000000000000E+20|20 -1.000000000000000E+20|30 -1.000000000000000E+20",
    "9 $PLIMMIN|10 0.0|20 0.0",
    "9 $PLIMMAX|10 12.0|20 9.0",
    "9 $UNITMODE|70 0",
    "9 $VISRETAIN|70 1",
    "9 $PLINEGEN|70 0",
    "9 $PSLTSCALE|70 1",
    "9 $TREEDEPTH|70 3020",
    "9 $CMLSTYLE|2 Standard",
    "9 $CMLJUST|70 0",
    "9 $CMLSCALE|40 1.0",
    "9 $PROXYGRAPHICS|70 1",
    "9 $MEASUREMENT|70 0",
    "9 $CELWEIGHT|370 -1",
    "9 $ENDCAPS|280 0",
    "9 $JOINSTYLE|280 0",
    "9 $LWDISPLAY|290 0",
    "9 $INSUNITS|70 1",
    "9 $HYPERLINKBASE|1",
    "9 $STYLESHEET|1",
    "9 $XEDIT|290 1",
    "9 $CEPSNTYPE|380 0",
    "9 $PSTYLEMODE|290 1",
    "9 $EXTNAMES|290 1",
    "9 $PSVPSCALE|40 0.0",
    "9 $OLESTARTUP|290 0",
    "9 $SORTENTS|280 127",
    "9 $INDEXCTL|280 0",
    "9 $HIDETEXT|280 1",
    "9 $XCLIPFRAME|290 0",
    "9 $HALOGAP|280 0",
    "9 $OBSCOLOR|70 257",
    "9 $OBSLTYPE|280 0",
    "9 $INTERSECTIONDISPLAY|280 0",
    "9 $INTERSECTIONCOLOR|70 257",
    "9 $DIMASSOC|280 2",
    "9 $PROJECTNAME|1",
    "0 ENDSEC",
    "0 SECTION|2 CLASSES",
    "0 CLASS|1 ACDBDICTIONARYWDFLT|2 AcDbDictionaryWithDefault|3 ObjectDBX Classes|90 0|91 4|280 0|281 0",
    "0 ENDSEC",
    "0 SECTION|2 TABLES",
    "0 TABLE|2 VPORT|5 8|330 0|100 AcDbSymbolTable|70 1",
    "0 VPORT|5 29|330 8|100 AcDbSymbolTableRecord|100 AcDbViewportTableRecord|2 *Active|70 0|10 0.0"
        "|20 0.0|11 1.0|21 1.0|12 80.25|22 106.4409457059851|13 0.0|23 0.0|14 0.5|24 0.5|15 0.5|25 0.5|16 0.0"
        "|26 0.0|36 1.0|17 0.0|27 0.0|37 0.0|40 113.3818914119703|41 0.8863849310366128|42 50.0|43 0.0|44 0.0"
        "|50 0.0|51 0.0|71 0|72 1000|73 1|74 3|75 0|76 0|77 0|78 0|281 0|65 1|110 0.0|120 0.0|130 0.0|111 1.0"
        "|121 0.0|131 0.0|112 0.0|122 1.0|132 0.0|79 0|146 0.0",
    "0 ENDTAB",
    "0 TABLE|2 LTYPE|5 5|330 0|100 AcDbSymbolTable|70 1",
    "0 LTYPE|5 14|330 5|100 AcDbSymbolTableRecord|100 AcDbLinetypeTableRecord|2 ByBlock|70 0|3|72 65|73 0"
        "|40 0.0",
    "0 LTYPE|5 15|330 5|100 AcDbSymbolTableRecord|100 AcDbLinetypeTableRecord|2 ByLayer|70 0|3|72 65|73 0"
        "|40 0.0",
    "0 LTYPE|5 16|330 5|100 AcDbSymbolTableRecord|100 AcDbLinetypeTableRecord|2 Continuous|70 0"
        "|3 Solid line|72 65|73 0|40 0.0",
    "0 ENDTAB",
    "0 TABLE|2 LAYER|5 2|330 0|100 AcDbSymbolTable|70 1",
    "0 LAYER|5 10|330 2|100 AcDbSymbolTableRecord|100 AcDbLayerTableRecord|2 0|70 0|62 7|6 Continuous"
        "|370 -3|390 F",
    "0 ENDTAB",
    "0 TABLE|2 STYLE|5 3|330 0|100 AcDbSymbolTable|70 1",
    "0 STYLE|5 11|330 3|100 AcDbSymbolTableRecord|100 AcDbTextStyleTableRecord|2 Standard|70 0|40 0.0"
        "|41 1.0|50 0.0|71 0|42 0.2|3 txt|4",
    "0 ENDTAB",
    "0 TABLE|2 VIEW|5 6|330 0|100 AcDbSymbolTable|70 0",
    "0 ENDTAB",
    "0 TABLE|2 UCS|5 7|330 0|100 AcDbSymbolTable|70 0",
    "0 ENDTAB",
    "0 TABLE|2 APPID|5 9|330 0|100 AcDbSymbolTable|70 1",
    "0 APPID|5 12|330 9|100 AcDbSymbolTableRecord|100 AcDbRegAppTableRecord|2 ACAD|70 0",
    "0 ENDTAB",
    "0 TABLE|2 DIMSTYLE|5 A|330 0|100 AcDbSymbolTable|70 1|100 AcDbDimStyleTable",
    "0 DIMSTYLE|105 27|330 A|100 AcDbSymbolTableRecord|100 AcDbDimStyleTableRecord|2 Standard|70 0|340 11",
    "0 ENDTAB",
    "0 TABLE|2 BLOCK_RECORD|5 1|330 0|100 AcDbSymbolTable|70 1",
    "0 BLOCK_RECORD|5 1F|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Model_Space|340 22",
    "0 BLOCK_RECORD|5 1B|330 1|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Paper_Space|340 1E",
    "0 ENDTAB",
    "0 ENDSEC",
    "0 SECTION|2 BLOCKS",
    "0 BLOCK|5 20|330 1F|100 AcDbEntity|8 0|100 AcDbBlockBegin|2 *Model_Space|70 0|10 0.0|20 0.0|30 0.0"
        "|3 *Model_Space|1",
    "0 ENDBLK|5 21|330 1F|100 AcDbEntity|8 0|100 AcDbBlockEnd",
    "0 BLOCK|5 1C|330 1B|100 AcDbEntity|67 1|8 0|100 AcDbBlockBegin|2 *Paper_Space|70 0|10 0.0|20 0.0"
        "|30 0.0|3 *Paper_Space|1",
    "0 ENDBLK|5 1D|330 1B|100 AcDbEntity|67 1|8 0|100 AcDbBlockEnd",
    "0 ENDSEC",
    "0 SECTION|2 ENTITIES",
};

constexpr const char* kIncheiereDxf[] = {
    "0 ENDSEC",
    "0 SECTION|2 OBJECTS",
    "0 DICTIONARY|5 C|330 0|100 AcDbDictionary|281 1|3 ACAD_GROUP|350 D|3 ACAD_LAYOUT|350 1A"
        "|3 ACAD_MLEADERSTYLE|350 43|3 ACAD_PLOTSETTINGS|350 19|3 ACAD_PLOTSTYLENAME|350 E|3 ACAD_TABLESTYLE"
        "|350 42",
    "0 DICTIONARY|5 D|102 {ACAD_REACTORS|330 C|102 }|330 C|100 AcDbDictionary|281 1",
    "0 DICTIONARY|5 1A|102 {ACAD_REACTORS|330 C|102 }|330 C|100 AcDbDictionary|281 1|3 Layout1|350 1E"
        "|3 Model|350 22",
    "0 DICTIONARY|5 43|102 {ACAD_REACTORS|330 C|102 }|330 C|100 AcDbDictionary|281 1",
    "0 DICTIONARY|5 19|102 {ACAD_REACTORS|330 C|102 }|330 C|100 AcDbDictionary|281 1",
    "0 ACDBDICTIONARYWDFLT|5 E|102 {ACAD_REACTORS|330 C|102 }|330 C|100 AcDbDictionary|281 1|3 Normal"
        "|350 F|100 AcDbDictionaryWithDefault|340 F",
    "0 DICTIONARY|5 42|102 {ACAD_REACTORS|330 C|102 }|330 C|100 AcDbDictionary|281 1",
    "0 LAYOUT|5 1E|102 {ACAD_REACTORS|330 1A|102 }|330 1A|100 AcDbPlotSettings|1|2 none_device|4|6|40 0.0"
        "|41 0.0|42 0.0|43 0.0|44 0.0|45 0.0|46 0.0|47 0.0|48 0.0|49 0.0|140 0.0|141 0.0|142 1.0|143 1.0"
        "|70 688|72 0|73 0|74 5|7|75 16|76 0|77 2|78 300|147 1.0|148 0.0|149 0.0|100 AcDbLayout|1 Layout1"
        "|70 1|71 1|10 0.0|20 0.0|11 12.0|21 9.0|12 0.0|22 0.0|32 0.0|14 1.000000000000000E+20"
        "|24 1.000000000000000E+20|34 1.000000000000000E+20|15 -1.000000000000000E+20"
        "|25 -1.000000000000000E+20|35 -1.000000000000000E+20|146 0.0|13 0.0|23 0.0|33 0.0|16 1.0|26 0.0"
        "|36 0.0|17 0.0|27 1.0|37 0.0|76 0|330 1B",
    "0 LAYOUT|5 22|102 {ACAD_REACTORS|330 1A|102 }|330 1A|100 AcDbPlotSettings|1|2 none_device|4|6|40 0.0"
        "|41 0.0|42 0.0|43 0.0|44 0.0|45 0.0|46 0.0|47 0.0|48 0.0|49 0.0|140 0.0|141 0.0|142 1.0|143 1.0"
        "|70 1712|72 0|73 0|74 0|7|75 0|76 0|77 2|78 300|147 1.0|148 0.0|149 0.0|100 AcDbLayout|1 Model|70 1"
        "|71 0|10 0.0|20 0.0|11 12.0|21 9.0|12 0.0|22 0.0|32 0.0|14 30.0|24 49.75|34 0.0|15 130.5"
        "|25 163.1318914119703|35 0.0|146 0.0|13 0.0|23 0.0|33 0.0|16 1.0|26 0.0|36 0.0|17 0.0|27 1.0|37 0.0"
        "|76 0|330 1F|331 29",
    "0! ACDBPLACEHOLDER|5 F|102 {ACAD_REACTORS|330 E|102 }|330 E",
    "0 ENDSEC",
    "0 EOF",
};

// Integer values of these group codes are right-aligned in six characters, of 90 and 91 in nine.
bool aliniatLaSaseDxf(int cod) {
    return cod == 62 || cod == 65 || cod == 67 || (cod >= 70 && cod <= 79) || cod == 280 || cod == 281 ||
           cod == 290 || cod == 370 || cod == 380;
}

bool esteIntregDxf(std::string_view v) {
    if (!v.empty() && v.front() == '-') v.remove_prefix(1);
    if (v.empty()) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    return true;
}

void grupaDxf(std::string& out, std::string_view grupa) {
    const std::size_t blanc = grupa.find(' ');
    const std::string_view cod = grupa.substr(0, blanc);
    const std::string_view valoare = blanc == std::string_view::npos ? std::string_view{} : grupa.substr(blanc + 1);
    char buf[32];
    if (cod == "0!") {
        out += "0\n";
    } else {
        std::snprintf(buf, sizeof buf, "%3s\n", std::string(cod).c_str());
        out += buf;
    }
    const int numar = cod == "0!" ? 0 : std::stoi(std::string(cod));
    const int latime = (numar == 90 || numar == 91) ? 9 : aliniatLaSaseDxf(numar) ? 6 : 0;
    if (latime > 0 && esteIntregDxf(valoare) && valoare.size() < static_cast<std::size_t>(latime))
        out.append(static_cast<std::size_t>(latime) - valoare.size(), ' ');
    out += valoare;
    out += '\n';
}

std::string randeazaDxf(std::span<const char* const> inregistrari) {
    std::string out;
    for (std::string_view r : inregistrari) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t bara = r.find('|', start);
            grupaDxf(out, r.substr(start, bara == std::string_view::npos ? std::string_view::npos : bara - start));
            if (bara == std::string_view::npos) break;
            start = bara + 1;
        }
    }
    return out;
}

Error eroareGdalDxf(std::string unde) {
    const char* m = CPLGetLastErrorMsg();
    return Error(ErrorCode::Gdal, (m && *m) ? std::string(m) : std::string("GDAL error"), std::move(unde));
}

// The partial drawing and the entity file GDAL's DXF writer keeps beside it while it writes.
void stergePartialDxf(const std::filesystem::path& partial) {
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    std::filesystem::path entitati = partial;
    entitati += ".tmp";
    std::filesystem::remove(entitati, ec);
}

}  // namespace

const std::string& dxfHeaderTemplate() {
    static const std::string text = randeazaDxf(kAntetDxf);
    return text;
}

const std::string& dxfTrailerTemplate() {
    static const std::string text = randeazaDxf(kIncheiereDxf);
    return text;
}

bool writeTextFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return static_cast<bool>(out);
}

void removeTempFolder(const std::filesystem::path& path) {
    std::error_code ec;
    // A file still held by another process can make the first attempts fail; a few more are cheap.
    for (int incercare = 0; incercare < 10; ++incercare) {
        std::filesystem::remove_all(path, ec);
        if (!ec || !std::filesystem::exists(path)) return;
    }
}

Result<std::uint64_t> writeSelectionDxf(const std::filesystem::path& destination,
                                        const std::vector<Model::Feature>& features) {
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("DXF");
    if (!driver) return fail(ErrorCode::Gdal, "this GDAL build carries no DXF driver", "writeSelectionDxf");

    const std::filesystem::path dosar =
        std::filesystem::temp_directory_path() / ("qv-dxf-" + Uuid::random().toString());
    struct Curatare {
        std::filesystem::path dosar;
        ~Curatare() { removeTempFolder(dosar); }
    } curatare{dosar};
    {
        std::error_code ec;
        std::filesystem::create_directories(dosar, ec);
        if (ec || !writeTextFile(dosar / "header.dxf", dxfHeaderTemplate()) ||
            !writeTextFile(dosar / "trailer.dxf", dxfTrailerTemplate()))
            return fail(ErrorCode::Io, "cannot write the DXF templates to " + dosar.string(), "writeSelectionDxf");
    }

    std::filesystem::path partial = destination;
    partial += ".partial";
    char** optiuni = nullptr;
    optiuni = CSLSetNameValue(optiuni, "HEADER", (dosar / "header.dxf").c_str());
    optiuni = CSLSetNameValue(optiuni, "TRAILER", (dosar / "trailer.dxf").c_str());
    CPLErrorReset();
    GDALDatasetH ds = GDALCreate(driver, partial.c_str(), 0, 0, 0, GDT_Unknown, optiuni);
    CSLDestroy(optiuni);
    if (!ds) {
        auto e = eroareGdalDxf("writeSelectionDxf(create " + destination.string() + ")");
        stergePartialDxf(partial);
        return fail(std::move(e));
    }
    auto abandoneaza = [&](std::string unde) {
        auto e = eroareGdalDxf(std::move(unde));
        GDALClose(ds);
        stergePartialDxf(partial);
        return fail(std::move(e));
    };

    OGRLayerH layer = GDALDatasetCreateLayer(ds, "entities", nullptr, wkbUnknown, nullptr);
    if (!layer) return abandoneaza("writeSelectionDxf(layer)");
    OGRFieldDefnH camp = OGR_Fld_Create("Layer", OFTString);
    const OGRErr adaugat = OGR_L_CreateField(layer, camp, TRUE);
    OGR_Fld_Destroy(camp);
    if (adaugat != OGRERR_NONE) return abandoneaza("writeSelectionDxf(Layer field)");
    const int indexStrat = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), "Layer");

    std::uint64_t numar = 0;
    for (const auto& f : features) {
        const auto& g = f.geometry;
        if (g.isEmpty()) continue;
        const bool puncte = g.kind() == Geom::Kind::Point || g.kind() == Geom::Kind::MultiPoint;
        for (const auto& parte : g.parts()) {
            for (const auto& inel : parte) {
                if (inel.empty()) continue;
                if (!puncte && inel.size() < 2) continue;
                OGRGeometryH geom = OGR_G_CreateGeometry(puncte ? wkbPoint : wkbLineString);
                if (puncte) {
                    OGR_G_AddPoint_2D(geom, inel.front().x, inel.front().y);
                } else {
                    for (const auto& p : inel) OGR_G_AddPoint_2D(geom, p.x, p.y);
                }
                OGRFeatureH entitate = OGR_F_Create(OGR_L_GetLayerDefn(layer));
                if (indexStrat >= 0) OGR_F_SetFieldString(entitate, indexStrat, f.layer.c_str());
                OGR_F_SetGeometryDirectly(entitate, geom);
                const OGRErr scris = OGR_L_CreateFeature(layer, entitate);
                OGR_F_Destroy(entitate);
                if (scris != OGRERR_NONE) return abandoneaza("writeSelectionDxf(entity)");
                ++numar;
            }
        }
    }

    // The driver writes the file out through its templates when the data set closes.
    CPLErrorReset();
    GDALClose(ds);
    if (CPLGetLastErrorType() >= CE_Failure) {
        auto e = eroareGdalDxf("writeSelectionDxf(close)");
        stergePartialDxf(partial);
        return fail(std::move(e));
    }
    std::error_code ec;
    std::filesystem::rename(partial, destination, ec);
    if (ec) {
        stergePartialDxf(partial);
        return fail(ErrorCode::Io, "cannot place " + destination.string() + ": " + ec.message(), "writeSelectionDxf");
    }
    return numar;
}

}  // namespace QV::Core::Export
