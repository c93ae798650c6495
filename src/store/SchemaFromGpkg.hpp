#pragma once
// The template schema reader: the layers of a template GeoPackage, read with SQLite alone from
// "gpkg_contents", "gpkg_geometry_columns" and each table's own column list. The file is opened
// read-only and never changed.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Error.hpp"
#include "store/SchemaModel.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Core::Model {

// One layer per feature or attribute table, in table-name byte order; tables whose names begin
// with "_" or "sys__" and "layer_styles" are left out. A layer's columns leave out its primary key
// and its geometry column. Every failure is the SQLite wrapper's error, passed on; no partial model.
Core::Result<SchemaModel> schemaFromGpkg(const std::filesystem::path& file);

// The table's geometry type name and geometry column name; both empty when it has none.
Core::Result<std::pair<std::string, std::string>> readGeometryColumn(Store::SqliteDb& db, std::string_view table);

// The table's columns in their order, without the primary key and the named geometry column. A
// table that does not exist has none.
Core::Result<std::vector<SchemaColumn>> readColumns(Store::SqliteDb& db, std::string_view table,
                                                    std::string_view geometryColumn);

// The text before the first "(", without any white space, in capitals: "varchar (254)" → "VARCHAR".
std::string normaliseDeclaredType(std::string_view declared);

// The column type name of a declared SQL type: "String", "Date", "DateTime", "Real", "Integer" or
// "Binary" (BLOB and no declared type); anything unknown is "String".
std::string mapDeclaredType(std::string_view declared);

}  // namespace QV::Core::Model
