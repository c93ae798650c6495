#include "export/QgisStyles.hpp"

#include <cstdio>
#include <utility>

#include "store/SqliteDb.hpp"
#include "zoning/Simbologie.hpp"

namespace QV::Core::Export::QgisStyle {
namespace {

constexpr std::string_view kQmlCodeColumn = "\"Cod_ZF\"";
constexpr std::string_view kQmlTypeColumn = "\"Tip_SZF\"";

std::string attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + escapeXml(value) + "\"";
}

std::string colourText(const Colour& c, int alpha) { return rgbaText(c.r, c.g, c.b, alpha); }

Colour colourOf(const Simbologie::Rand& row) {
    return Colour{row.culoare.r, row.culoare.g, row.culoare.b, row.areCuloare};
}

}  // namespace

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string quoteLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string rgbaText(int r, int g, int b, int a) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", r, g, b, a);
    return buffer;
}

std::string wholeWordPattern(std::string_view pattern) {
    return "(^|[^a-z0-9])(" + std::string(pattern) + ")($|[^a-z0-9])";
}

std::string regexpMatch(std::string_view expression, std::string_view pattern) {
    return "regexp_match(" + std::string(expression) + ", " + quoteLiteral(wholeWordPattern(pattern)) + ")";
}

std::string subzoneTypeText() {
    std::string t = "lower(coalesce(" + std::string(kQmlTypeColumn) + ", ''))";
    for (const char* letter : {"\u021B", "\u0163", "\u021A", "\u0162"}) t = "replace(" + t + ", " + quoteLiteral(letter) + ", 't')";
    return t;
}

std::vector<Category> zoneCategories() {
    std::vector<Category> categories;
    for (const auto& row : Simbologie::Tabel()) {
        if (row.grup != "zonificare" || row.cod.empty()) continue;
        const Simbologie::Rand* rep = row.cod == "ZF11" ? &row : Simbologie::Cauta(row.cod, "");
        if (!rep) continue;
        bool seen = false;
        for (const auto& c : categories) seen = seen || c.key == rep->cheie;
        if (seen) continue;
        Category c;
        c.key = rep->cheie;
        c.value = row.cod;
        c.variant = rep->varianta;
        c.label = std::string(row.cod) + " " + std::string(rep->denumire);
        c.style = rep->stil;
        if (c.style == "umplere" && rep->areCuloare) c.fill = colourOf(*rep);
        if (c.style == "contur" && rep->areCuloare) c.outline = colourOf(*rep);
        categories.push_back(std::move(c));
    }
    return categories;
}

std::string housingVariantExpression() {
    const std::string t = subzoneTypeText();
    const std::string individual = "individual(a|e|elor)?";
    const std::string colectiv = "colectiv(a|e|elor)?";
    const std::string semicolectiv = "semicolectiv(a|e|elor)?|semi[^a-z0-9]+" + colectiv + "|putine[^a-z0-9]+apartamente";
    const Simbologie::Rand* fallback = Simbologie::Cauta("ZF11", "");
    return "CASE WHEN " + regexpMatch(t, semicolectiv) + " > 0 THEN 'semicolective'" + " WHEN " +
           regexpMatch(t, colectiv) + " > 0 AND " + regexpMatch(t, individual) + " = 0 THEN 'colective'" + " WHEN " +
           regexpMatch(t, individual) + " > 0 AND " + regexpMatch(t, colectiv) + " = 0 THEN 'individuale'" +
           " ELSE " + quoteLiteral(fallback ? fallback->varianta : std::string_view()) + " END";
}

std::string categoryExpression() {
    const std::string c(kQmlCodeColumn);
    std::string e = "CASE WHEN " + c + " = " + quoteLiteral("ZF11") + " THEN " + quoteLiteral("ZF11:") + " || (" +
                    housingVariantExpression() + ")";
    for (const auto& category : zoneCategories())
        if (category.value != "ZF11" && category.key != category.value)
            e += " WHEN " + c + " = " + quoteLiteral(category.value) + " THEN " + quoteLiteral(category.key);
    return e + " ELSE " + c + " END";
}

std::string optionXml(std::string_view name, std::string_view value) {
    return "<Option" + attribute("type", "QString") + attribute("value", value) + attribute("name", name) + "/>";
}

std::string fillSymbolXml(std::size_t index, const Category& category) {
    std::string color, outlineColor, outlineWidth, style;
    const Colour grey{35, 35, 35, true};
    if (category.style == "contur") {
        const Colour line = category.outline.present ? category.outline : grey;
        color = colourText(line, 0);
        outlineColor = colourText(line, 255);
        outlineWidth = "0.6";
        style = "no";
    } else if (category.style == "benzi") {
        color = "154,160,166,255";
        outlineColor = "35,35,35,255";
        outlineWidth = "0.26";
        style = "b_diagonal";
    } else {
        color = category.fill.present ? colourText(category.fill, 255) : "154,160,166,255";
        outlineColor = "35,35,35,255";
        outlineWidth = "0.26";
        style = "solid";
    }
    const std::string number = std::to_string(index);
    return "<symbol" + attribute("type", "fill") + attribute("clip_to_extent", "1") + attribute("is_animated", "0") +
           attribute("force_rhr", "0") + attribute("alpha", "1") + attribute("name", number) +
           attribute("frame_rate", "10") + "><layer" + attribute("class", "SimpleFill") + attribute("pass", "0") +
           attribute("enabled", "1") + attribute("locked", "0") + "><Option" + attribute("type", "Map") + ">" +
           optionXml("color", color) + optionXml("joinstyle", "bevel") + optionXml("outline_color", outlineColor) +
           optionXml("outline_style", "solid") + optionXml("outline_width", outlineWidth) +
           optionXml("outline_width_unit", "MM") + optionXml("style", style) + "</Option></layer></symbol>";
}

std::string categorizedXml(std::string_view expression) {
    const auto categories = zoneCategories();
    std::string xml = "<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>\n";
    xml += "<qgis" + attribute("version", "3.40.6-Bratislava") + attribute("styleCategories", "Symbology") + ">";
    xml += "<renderer-v2" + attribute("type", "categorizedSymbol") + attribute("symbollevels", "0") +
           attribute("enableorderby", "0") + attribute("forceraster", "0") + attribute("referencescale", "-1") +
           attribute("attr", expression) + ">";
    xml += "<categories>";
    for (std::size_t i = 0; i < categories.size(); ++i)
        xml += "<category" + attribute("type", "string") + attribute("symbol", std::to_string(i)) +
               attribute("render", "true") + attribute("value", categories[i].key) +
               attribute("label", categories[i].label) + "/>";
    xml += "</categories><symbols>";
    for (std::size_t i = 0; i < categories.size(); ++i) xml += fillSymbolXml(i, categories[i]);
    xml += "</symbols></renderer-v2></qgis>\n";
    return xml;
}

Result<int> writeLayerStyles(const std::filesystem::path& gpkg) {
    auto db = Store::SqliteDb::open(gpkg, Store::SqliteDb::OpenMode::ReadWrite);
    if (!db) return fail(std::move(db.error()));

    std::vector<std::pair<std::string, std::string>> layers;
    {
        auto query = db->prepare(
            "SELECT c.table_name, g.column_name FROM gpkg_contents c JOIN gpkg_geometry_columns g ON g.table_name = "
            "c.table_name WHERE c.data_type='features' AND c.table_name IN (?1, ?2) ORDER BY c.table_name");
        if (!query) return fail(std::move(query.error()));
        if (auto r = query->bindText(1, "ZFExistenta"); !r) return fail(std::move(r.error()));
        if (auto r = query->bindText(2, "ZFPropusa"); !r) return fail(std::move(r.error()));
        for (;;) {
            auto row = query->step();
            if (!row) return fail(std::move(row.error()));
            if (!*row) break;
            layers.emplace_back(std::string(query->columnText(0)), std::string(query->columnText(1)));
        }
    }

    if (auto r = db->exec("DROP TABLE IF EXISTS \"layer_styles\""); !r) return fail(std::move(r.error()));
    if (auto r = db->exec("DELETE FROM gpkg_contents WHERE table_name='layer_styles'"); !r)
        return fail(std::move(r.error()));
    bool ogrContents = false;
    if (auto probe = db->prepare("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?1");
        probe && probe->bindText(1, "gpkg_ogr_contents")) {
        auto row = probe->step();
        ogrContents = row && *row && probe->columnInt64(0) == 1;
    }
    if (ogrContents)
        if (auto r = db->exec("DELETE FROM gpkg_ogr_contents WHERE table_name='layer_styles'"); !r)
            return fail(std::move(r.error()));
    if (auto r = db->exec(
            "CREATE TABLE \"layer_styles\" ( \"id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"f_table_catalog\" "
            "TEXT(256), \"f_table_schema\" TEXT(256), \"f_table_name\" TEXT(256), \"f_geometry_column\" TEXT(256), "
            "\"styleName\" TEXT(30), \"styleQML\" TEXT, \"styleSLD\" TEXT, \"useAsDefault\" BOOLEAN, \"description\" "
            "TEXT, \"owner\" TEXT(30), \"ui\" TEXT(30), \"update_time\" DATETIME DEFAULT "
            "(strftime('%Y-%m-%dT%H:%M:%fZ','now')))");
        !r)
        return fail(std::move(r.error()));

    const std::string document = categorizedXml(categoryExpression());
    int count = 0;
    for (const auto& [table, column] : layers) {
        auto insert = db->prepare(
            "INSERT INTO \"layer_styles\" (f_table_catalog, f_table_schema, f_table_name, f_geometry_column, "
            "styleName, styleQML, styleSLD, useAsDefault, description, owner, ui) VALUES ('', '', ?1, ?2, ?3, ?4, '', "
            "1, 'Quorvia, Ordinul 1022', '', NULL)");
        if (!insert) return fail(std::move(insert.error()));
        for (const auto& [index, text] :
             {std::pair<int, std::string_view>{1, table}, {2, column}, {3, table}, {4, document}})
            if (auto r = insert->bindText(index, text); !r) return fail(std::move(r.error()));
        if (auto r = insert->step(); !r) return fail(std::move(r.error()));
        ++count;
    }

    if (auto r = db->exec("INSERT INTO gpkg_contents (table_name, data_type, identifier, description, srs_id) VALUES "
                          "('layer_styles','attributes','layer_styles','',0)");
        !r)
        return fail(std::move(r.error()));
    if (ogrContents) {
        auto insert = db->prepare("INSERT INTO gpkg_ogr_contents (table_name, feature_count) VALUES ('layer_styles', ?1)");
        if (!insert) return fail(std::move(insert.error()));
        if (auto r = insert->bindInt64(1, count); !r) return fail(std::move(r.error()));
        if (auto r = insert->step(); !r) return fail(std::move(r.error()));
    }
    return count;
}

}  // namespace QV::Core::Export::QgisStyle
