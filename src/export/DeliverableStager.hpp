#pragma once
// The deliverable GeoPackage starts as a byte copy of the pinned pack's "template.gpkg": staging
// copies it, drops the template authors' auxiliary tables (names beginning with "_", all but
// "__versiune"), empties every data table and compacts the file, so that what the exporter fills
// keeps the template's exact structure: columns, constraints, spatial reference systems, styles,
// version table.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::Store {
class SqliteDb;
}

namespace QV::Core::Export::DeliverableStager {

// Copies `templatePath` over `stagingPath` (its folder is made when missing) and strips the copy.
// A failed copy is code 1 under "DeliverableStager::stage"; SQLite failures come back as SqliteDb
// built them. Nothing is rolled back: after a failure the staging file stays as far as it got.
Status stage(const std::filesystem::path& templatePath, const std::filesystem::path& stagingPath);

// Whether a table of that exact name exists; any failure reads as "no".
bool tableExists(Store::SqliteDb& db, std::string_view table);
// Deletes the rows of `table` from the registry table `registry` (a fixed GeoPackage name, written
// into the statement as given); an absent registry table is nothing to do.
Status deleteRegistryRows(Store::SqliteDb& db, std::string_view registry, std::string_view table);
// Column 0 of every row of the query, NULL read as the empty text.
Result<std::vector<std::string>> selectTexts(Store::SqliteDb& db, std::string_view sql);
// "name" with every inner double quote doubled.
std::string quoteIdentifier(std::string_view name);

}  // namespace QV::Core::Export::DeliverableStager
