#pragma once
// Fills the staged deliverable GeoPackage with the plan's features and seals it. `exportTo` writes
// through GDAL in one transaction into the template tables of the features' layers: it refuses the
// whole export when a column the template declares UNIQUE would repeat a value, numbers each
// table's features 1..n in UUID order (the same set always gets the same FIDs), promotes single
// geometries to the table's multi kind, converts values to the column types and adds the
// calculated columns. A value a column cannot hold is written as the rules below say and never
// vanishes silently: it is listed in the stats, logged, and its text goes to the column's
// "<column>_detaliu" companion when the template has one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "store/FeatureCursor.hpp"
#include "store/Threads.hpp"

namespace QV::Calc {
struct ContextCalcul;
}
namespace QV::Store {
class SqliteDb;
}

namespace QV::Core::Export {

// A value that its template column could not take: a text no number column reads, a real with a
// fraction in an integer column, a number beyond a 32-bit integer column (GDAL clamps it), a text
// GDAL does not read as a date or date-time.
struct DroppedValue {
    std::string column;
    std::string text;
    friend bool operator==(const DroppedValue&, const DroppedValue&) = default;
};

struct GpkgExportStats {
    // One dropped value with where it was met.
    struct Dropped {
        std::string layer;
        std::int64_t fid = 0;
        std::string column;
        std::string text;
        friend bool operator==(const Dropped&, const Dropped&) = default;
    };

    std::filesystem::path path;
    std::uint64_t layers = 0;    // store layers found in the template and written
    std::uint64_t features = 0;  // features written
    std::vector<Dropped> dropped;  // in writing order
};

struct UniqueRepeat {
    std::string layer;
    std::string column;  // as the template spells it
    std::string value;
    std::uint64_t count = 0;
    std::uint64_t otherValues = 0;  // other values of the column that also repeat
    friend bool operator==(const UniqueRepeat&, const UniqueRepeat&) = default;
};

// (features done, features total, phase "export"); may be empty.
using ExportProgress = std::function<void(std::uint64_t, std::uint64_t, std::string_view)>;

class GpkgExporter {
public:
    // Failures: code 3 (GDAL) with GDAL's last message under "GpkgExporter::exportTo(<step> …)",
    // code 24 for a repeated UNIQUE value (before anything is written; the extra detail in
    // `subiect`: layer, column, value, count, other values joined by 0x1F), code 11 "export
    // cancelled" (the token is read before each layer). Any failure after the transaction began
    // rolls it back, so the file holds all features of the run or none.
    static Result<GpkgExportStats> exportTo(const std::filesystem::path& path, Model::IFeatureCursor& cursor,
                                            const Calc::ContextCalcul& calc, const ExportProgress& progress,
                                            const Threads::CancelToken& cancel);

    // Back to one self-contained file: WAL checkpoint, rollback journal, VACUUM (SQLite errors).
    static Status finish(const std::filesystem::path& path);

    // The pieces with rules of their own.
    // The number a text holds for a number column: blanks around it are ignored, ',' reads as
    // '.', a leading zero before a digit ("007") is no number, nor is a value outside what a
    // double holds or, for a text of digits only, outside the 64-bit integer range.
    static std::optional<double> parseNumber(std::string_view text);
    // The text the UNIQUE check compares; none for a null.
    static std::optional<std::string> valueText(const Model::AttributeValue& value);
    static std::string uniqueRepeatDetail(const UniqueRepeat& repeat);
    // Point, LineString, Polygon become the one-member multi kind when that is the table's kind.
    static Geom::Geometry promoteToLayerKind(Geom::Geometry geometry, std::optional<Geom::Kind> target);
};

struct VersionRow {
    std::string versiune;
    std::string data;
    std::string tip;
    std::string table;  // "__versiune" or "sys__versiune"
    friend bool operator==(const VersionRow&, const VersionRow&) = default;
};

// The deliverable's version table, written from the pinned pack's manifest.
namespace VersionTable {
// Nothing unless `validatorLine` is exactly "kit"; kit versions above 3.0 use "sys__versiune".
std::optional<VersionRow> rowFromPins(std::string_view validatorLine, std::string_view kitVersion,
                                      std::string_view validatorDate, std::string_view planType);
// Drops both version tables and their registrations, then writes the row's table with its one row.
Status write(const std::filesystem::path& path, const VersionRow& row);
// True only when exactly one table of that name exists; any failure reads as "no".
bool hasTable(Store::SqliteDb& db, std::string_view name);
}  // namespace VersionTable

}  // namespace QV::Core::Export
