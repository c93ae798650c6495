#include "store/SchemaFromGpkg.hpp"

#include <cctype>

namespace QV::Core::Model {

namespace {

bool isLeftOut(std::string_view table) {
    return table.starts_with("_") || table.starts_with("sys__") || table == "layer_styles";
}

}  // namespace

std::string normaliseDeclaredType(std::string_view declared) {
    declared = declared.substr(0, declared.find('('));
    std::string out;
    out.reserve(declared.size());
    for (char c : declared) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) continue;
        out.push_back(static_cast<char>(std::toupper(u)));
    }
    return out;
}

std::string mapDeclaredType(std::string_view declared) {
    const std::string type = normaliseDeclaredType(declared);
    struct Entry {
        std::string_view declared;
        std::string_view name;
    };
    static constexpr Entry kTable[] = {
        {"TEXT", "String"},      {"CLOB", "String"},     {"CHAR", "String"},      {"VARCHAR", "String"},
        {"STRING", "String"},    {"DATE", "Date"},       {"DATETIME", "DateTime"}, {"TIMESTAMP", "DateTime"},
        {"REAL", "Real"},        {"FLOAT", "Real"},      {"DOUBLE", "Real"},      {"BOOLEAN", "Integer"},
        {"TINYINT", "Integer"},  {"SMALLINT", "Integer"}, {"MEDIUMINT", "Integer"}, {"INT", "Integer"},
        {"INTEGER", "Integer"},  {"BIGINT", "Integer"},  {"BLOB", "Binary"},      {"", "Binary"},
    };
    for (const Entry& e : kTable)
        if (e.declared == type) return std::string(e.name);
    return "String";
}

Core::Result<std::pair<std::string, std::string>> readGeometryColumn(Store::SqliteDb& db, std::string_view table) {
    auto stmt = db.prepare("SELECT geometry_type_name, column_name FROM gpkg_geometry_columns WHERE table_name = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto bound = stmt->bindText(1, table); !bound) return std::unexpected(std::move(bound.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::pair<std::string, std::string>();
    return std::pair<std::string, std::string>(std::string(stmt->columnText(0)), std::string(stmt->columnText(1)));
}

Core::Result<std::vector<SchemaColumn>> readColumns(Store::SqliteDb& db, std::string_view table,
                                                    std::string_view geometryColumn) {
    auto stmt = db.prepare("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto bound = stmt->bindText(1, table); !bound) return std::unexpected(std::move(bound.error()));
    std::vector<SchemaColumn> columns;
    while (true) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        const std::string_view name = stmt->columnText(0);
        if (stmt->columnInt64(2) != 0) continue;
        if (!geometryColumn.empty() && name == geometryColumn) continue;
        SchemaColumn column;
        column.name = std::string(name);
        column.typeName = mapDeclaredType(stmt->columnText(1));
        columns.push_back(std::move(column));
    }
    return columns;
}

Core::Result<SchemaModel> schemaFromGpkg(const std::filesystem::path& file) {
    auto db = Store::SqliteDb::open(file, Store::SqliteDb::OpenMode::ReadOnly);
    if (!db) return std::unexpected(std::move(db.error()));
    auto stmt = db->prepare(
        "SELECT table_name FROM gpkg_contents WHERE data_type IN ('features','attributes') ORDER BY table_name");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<SchemaLayer> layers;
    while (true) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        std::string table(stmt->columnText(0));
        if (isLeftOut(table)) continue;
        auto geometry = readGeometryColumn(*db, table);
        if (!geometry) return std::unexpected(std::move(geometry.error()));
        auto columns = readColumns(*db, table, geometry->second);
        if (!columns) return std::unexpected(std::move(columns.error()));
        SchemaLayer layer;
        layer.name = std::move(table);
        layer.geometryType = std::move(geometry->first);
        layer.columns = std::move(*columns);
        layers.push_back(std::move(layer));
    }
    return SchemaModel(std::move(layers), std::string());
}

}  // namespace QV::Core::Model
