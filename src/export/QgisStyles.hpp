#pragma once
// Default QGIS styles of the two zone-function layers of the deliverable GeoPackage, kept in its
// "layer_styles" table: one categorised style document (QML) whose categories are the official
// zone-function symbology rows and whose classification expression, evaluated by QGIS, maps each
// feature's "Cod_ZF" (and for ZF11 the housing variant read from "Tip_SZF") to a category.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::Core::Export::QgisStyle {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool present = false;
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Category {
    std::string key;      // the symbology row's key, also the category value ("ZF06:rutiera")
    std::string value;    // the zone function code ("ZF06")
    std::string variant;  // possibly empty
    std::string label;    // code, blank, official name
    std::string style;    // "umplere", "contur" or "benzi"
    Colour fill;          // "umplere" rows with a colour
    Colour outline;       // "contur" rows with a colour
};

// Replaces "layer_styles" (dropped with every earlier style, then created and registered) with one
// default style per zone layer present ("ZFExistenta" before "ZFPropusa"); answers how many rows
// were written. SQLite failures end it at once, as SqliteDb reports them.
Result<int> writeLayerStyles(const std::filesystem::path& gpkg);

std::string categorizedXml(std::string_view expression);
std::string categoryExpression();
std::vector<Category> zoneCategories();
std::string housingVariantExpression();
std::string subzoneTypeText();
std::string fillSymbolXml(std::size_t index, const Category& category);
std::string optionXml(std::string_view name, std::string_view value);
std::string rgbaText(int r, int g, int b, int a);
std::string escapeXml(std::string_view text);
std::string quoteLiteral(std::string_view text);
std::string regexpMatch(std::string_view expression, std::string_view pattern);
std::string wholeWordPattern(std::string_view pattern);

}  // namespace QV::Core::Export::QgisStyle
