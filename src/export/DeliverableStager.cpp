#include "export/DeliverableStager.hpp"

#include <system_error>

#include "store/SqliteDb.hpp"

namespace QV::Core::Export::DeliverableStager {

bool tableExists(Store::SqliteDb& db, std::string_view table) {
    auto stmt = db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1");
    if (!stmt || !stmt->bindText(1, table)) return false;
    auto row = stmt->step();
    return row && *row;
}

Status deleteRegistryRows(Store::SqliteDb& db, std::string_view registry, std::string_view table) {
    if (!tableExists(db, registry)) return {};
    auto stmt = db.prepare("DELETE FROM " + std::string(registry) + " WHERE table_name=?1");
    if (!stmt) return fail(std::move(stmt.error()));
    if (auto bound = stmt->bindText(1, table); !bound) return bound;
    if (auto done = stmt->step(); !done) return fail(std::move(done.error()));
    return {};
}

Result<std::vector<std::string>> selectTexts(Store::SqliteDb& db, std::string_view sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) return fail(std::move(stmt.error()));
    std::vector<std::string> texts;
    for (;;) {
        auto row = stmt->step();
        if (!row) return fail(std::move(row.error()));
        if (!*row) break;
        texts.emplace_back(stmt->columnText(0));
    }
    return texts;
}

std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

Status stage(const std::filesystem::path& templatePath, const std::filesystem::path& stagingPath) {
    std::error_code ec;
    // A folder that cannot be made shows up as the copy's own failure below.
    if (stagingPath.has_parent_path()) std::filesystem::create_directories(stagingPath.parent_path(), ec);
    ec.clear();
    std::filesystem::copy_file(templatePath, stagingPath, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return fail(ErrorCode::Io,
                    "copy template '" + templatePath.string() + "' -> '" + stagingPath.string() + "': " + ec.message(),
                    "DeliverableStager::stage");

    auto db = Store::SqliteDb::open(stagingPath, Store::SqliteDb::OpenMode::ReadWrite);
    if (!db) return fail(std::move(db.error()));

    auto auxiliary = selectTexts(*db,
                                 "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '\\_%' ESCAPE '\\' "
                                 "AND name <> '__versiune'");
    if (!auxiliary) return fail(std::move(auxiliary.error()));
    for (const auto& name : *auxiliary) {
        if (auto dropped = db->exec("DROP TABLE " + quoteIdentifier(name)); !dropped) return dropped;
        for (const char* registry : {"gpkg_contents", "gpkg_geometry_columns", "gpkg_extensions"})
            if (auto deleted = deleteRegistryRows(*db, registry, name); !deleted) return deleted;
    }

    auto data = selectTexts(*db,
                            "SELECT table_name FROM gpkg_contents WHERE data_type IN ('features','attributes') "
                            "AND table_name NOT LIKE '\\_%' ESCAPE '\\' AND table_name NOT LIKE 'sys\\_\\_%' ESCAPE '\\' "
                            "AND table_name <> 'layer_styles'");
    if (!data) return fail(std::move(data.error()));
    for (const auto& name : *data)
        if (auto emptied = db->exec("DELETE FROM " + quoteIdentifier(name)); !emptied) return emptied;

    if (tableExists(*db, "sqlite_sequence"))
        if (auto reset = db->exec("DELETE FROM sqlite_sequence"); !reset) return reset;
    return db->exec("VACUUM");
}

}  // namespace QV::Core::Export::DeliverableStager
