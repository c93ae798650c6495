#include "export/GpkgExporter.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include "core/Log.hpp"
#include "import/detail/GdalOpen.hpp"
#include "store/Calc.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Core::Export {
namespace {

using Import::detail::DatasetGuard;
using Import::detail::FeatureGuard;
using Import::detail::GeometryGuard;
using Import::detail::gdalError;

constexpr std::string_view kGpkgExporterWhere = "GpkgExporter::exportTo";
constexpr std::string_view kBlankChars = " \t\n\r\f\v";

bool isBlankText(std::string_view text) { return text.find_first_not_of(kBlankChars) == std::string_view::npos; }

// Shortest text that reads back as the same double; whole numbers without an exponent.
std::string realText(double value) {
    char buffer[400];
    const bool whole = std::isfinite(value) && std::floor(value) == value;
    const auto written = whole ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                               : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

std::string dateText(const Model::Date& d) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

bool isIntegerField(OGRFieldType type) { return type == OFTInteger || type == OFTInteger64; }
bool isDateField(OGRFieldType type) { return type == OFTDate || type == OFTDateTime || type == OFTTime; }

// An integral double that an int64 holds exactly: [-2^63, 2^63).
bool fitsInt64(double value) { return value >= -9223372036854775808.0 && value < 9223372036854775808.0; }

// GDAL clamps what a 32-bit integer column cannot hold to its limits.
bool clampedBy(OGRFieldType type, double value) {
    return type == OFTInteger &&
           (value < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
            value > static_cast<double>(std::numeric_limits<std::int32_t>::max()));
}

// The values of one feature being written that its columns could not take.
using DroppedList = std::vector<DroppedValue>;

void setField(OGRFeatureH feature, int index, OGRFieldType type, const std::string& column,
              const Model::AttributeValue& value, DroppedList& dropped) {
    switch (Model::kindOf(value)) {
        case Model::AttributeKind::Null:
            OGR_F_SetFieldNull(feature, index);
            return;
        case Model::AttributeKind::Text: {
            const auto& text = std::get<std::string>(value);
            if (isIntegerField(type) || type == OFTReal) {
                const auto number = GpkgExporter::parseNumber(text);
                const bool integral = number && std::floor(*number) == *number && fitsInt64(*number);
                if (type == OFTReal && number) {
                    OGR_F_SetFieldDouble(feature, index, *number);
                } else if (type != OFTReal && integral) {
                    OGR_F_SetFieldInteger64(feature, index, static_cast<GIntBig>(*number));
                    if (clampedBy(type, *number)) dropped.push_back({column, text});
                } else {
                    OGR_F_SetFieldNull(feature, index);
                    if (!isBlankText(text)) dropped.push_back({column, text});
                }
                return;
            }
            OGR_F_SetFieldString(feature, index, text.c_str());
            // GDAL leaves a date column unset when it cannot read the text.
            if (isDateField(type) && !OGR_F_IsFieldSetAndNotNull(feature, index) && !isBlankText(text))
                dropped.push_back({column, text});
            return;
        }
        case Model::AttributeKind::Integer: {
            const std::int64_t whole = std::get<std::int64_t>(value);
            OGR_F_SetFieldInteger64(feature, index, static_cast<GIntBig>(whole));
            if (clampedBy(type, static_cast<double>(whole))) dropped.push_back({column, std::to_string(whole)});
            return;
        }
        case Model::AttributeKind::Real: {
            const double real = std::get<double>(value);
            OGR_F_SetFieldDouble(feature, index, real);
            // An integer column keeps only the whole part: the real is kept aside.
            if (isIntegerField(type) && (!(std::isfinite(real) && std::floor(real) == real) || clampedBy(type, real)))
                dropped.push_back({column, realText(real)});
            return;
        }
        case Model::AttributeKind::Boolean:
            OGR_F_SetFieldInteger(feature, index, std::get<bool>(value) ? 1 : 0);
            return;
        case Model::AttributeKind::Date:
            OGR_F_SetFieldString(feature, index, dateText(std::get<Model::Date>(value)).c_str());
            return;
    }
}

void setAttribute(OGRFeatureH feature, const std::string& name, const Model::AttributeValue& value,
                  DroppedList& dropped) {
    const int index = OGR_F_GetFieldIndex(feature, name.c_str());
    if (index < 0) return;  // a column the template lacks
    const OGRFieldType type = OGR_Fld_GetType(OGR_F_GetFieldDefnRef(feature, index));
    setField(feature, index, type, name, value, dropped);
}

void fillDetailFields(OGRFeatureH feature, const DroppedList& dropped) {
    for (const auto& d : dropped) {
        const int index = OGR_F_GetFieldIndex(feature, (d.column + "_detaliu").c_str());
        if (index < 0) continue;
        if (OGR_F_IsFieldSetAndNotNull(feature, index) && !isBlankText(OGR_F_GetFieldAsString(feature, index)))
            continue;
        OGR_F_SetFieldString(feature, index, d.text.c_str());
    }
}

Model::AttributeMap calculatedAttributes(const Calc::ContextCalcul& calc, const Model::Feature& feature) {
    Model::AttributeMap out;
    for (const auto& [column, value] : Calc::computeFields(calc, feature)) out.set(column, value);
    return out;
}

struct LayerGroup {
    std::string name;
    std::vector<Model::Feature> features;
};

// Drains the cursor, grouping by layer in order of first appearance.
std::vector<LayerGroup> groupByLayer(Model::IFeatureCursor& cursor, std::uint64_t& total) {
    std::vector<LayerGroup> groups;
    std::map<std::string, std::size_t, std::less<>> indexOf;
    while (auto feature = cursor.next()) {
        ++total;
        auto [it, added] = indexOf.try_emplace(feature->layer, groups.size());
        if (added) groups.push_back({feature->layer, {}});
        groups[it->second].features.push_back(std::move(*feature));
    }
    return groups;
}

std::optional<UniqueRepeat> findUniqueRepeat(GDALDatasetH ds, const std::vector<LayerGroup>& groups,
                                             const Calc::ContextCalcul& calc) {
    for (const auto& group : groups) {
        OGRLayerH layer = GDALDatasetGetLayerByName(ds, group.name.c_str());
        if (!layer) continue;
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
        std::vector<int> unique;
        for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
            if (OGR_Fld_IsUnique(OGR_FD_GetFieldDefn(defn, i))) unique.push_back(i);
        if (unique.empty()) continue;

        std::map<int, std::map<std::string, std::uint64_t>> counts;
        for (const auto& feature : group.features) {
            std::map<int, std::string> texts;
            auto collect = [&](const Model::AttributeMap& attributes) {
                for (const auto& [name, value] : attributes) {
                    const int index = OGR_FD_GetFieldIndex(defn, name.c_str());
                    if (index < 0) continue;
                    if (auto text = GpkgExporter::valueText(value))
                        texts[index] = std::move(*text);
                    else
                        texts.erase(index);
                }
            };
            collect(feature.attributes);
            collect(calculatedAttributes(calc, feature));
            for (int index : unique)
                if (auto it = texts.find(index); it != texts.end()) ++counts[index][it->second];
        }
        for (int index : unique) {
            const std::string* best = nullptr;
            std::uint64_t bestCount = 0, repeated = 0;
            for (const auto& [text, count] : counts[index]) {
                if (count < 2) continue;
                ++repeated;
                if (count > bestCount) best = &text, bestCount = count;
            }
            if (best)
                return UniqueRepeat{group.name, OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, index)), *best, bestCount,
                                    repeated - 1};
        }
    }
    return std::nullopt;
}

std::optional<Geom::Kind> multiKindOf(OGRLayerH layer) {
    switch (OGR_GT_Flatten(OGR_L_GetGeomType(layer))) {
        case wkbMultiPoint: return Geom::Kind::MultiPoint;
        case wkbMultiLineString: return Geom::Kind::MultiLineString;
        case wkbMultiPolygon: return Geom::Kind::MultiPolygon;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<double> GpkgExporter::parseNumber(std::string_view text) {
    const auto first = text.find_first_not_of(kBlankChars);
    if (first == std::string_view::npos) return std::nullopt;
    std::string s(text.substr(first, text.find_last_not_of(kBlankChars) - first + 1));
    std::replace(s.begin(), s.end(), ',', '.');

    // The grammar of GDAL's number texts: sign, digits with at most one point, an optional
    // exponent; a leading zero followed by a digit makes a code, not a number.
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    bool point = false, exponent = false;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == '.' && !point))) {
        if (s[i] == '.') point = true; else ++digits;
        ++i;
    }
    if (digits == 0) return std::nullopt;
    if (s[mantissa] == '0' && mantissa + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[mantissa + 1])))
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t expDigits = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == expDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;

    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    const char* end = s.data() + s.size();
    if (!point && !exponent) {
        std::int64_t whole = 0;
        const auto parsed = std::from_chars(begin, end, whole);
        if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;  // beyond 64 bits
        return static_cast<double>(whole);
    }
    double value = 0;
    const auto parsed = std::from_chars(begin, end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> GpkgExporter::valueText(const Model::AttributeValue& value) {
    switch (Model::kindOf(value)) {
        case Model::AttributeKind::Null: return std::nullopt;
        case Model::AttributeKind::Text: return std::get<std::string>(value);
        case Model::AttributeKind::Integer: return std::to_string(std::get<std::int64_t>(value));
        case Model::AttributeKind::Real: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(value));
            return std::string(buffer);
        }
        case Model::AttributeKind::Boolean: return std::string(std::get<bool>(value) ? "1" : "0");
        case Model::AttributeKind::Date: return dateText(std::get<Model::Date>(value));
    }
    return std::nullopt;
}

std::string GpkgExporter::uniqueRepeatDetail(const UniqueRepeat& r) {
    const char sep = '\x1F';
    return r.layer + sep + r.column + sep + r.value + sep + std::to_string(r.count) + sep + std::to_string(r.otherValues);
}

Geom::Geometry GpkgExporter::promoteToLayerKind(Geom::Geometry geometry, std::optional<Geom::Kind> target) {
    if (!target || geometry.isEmpty()) return geometry;
    const auto single = geometry.kind();
    const bool promote = (single == Geom::Kind::Point && *target == Geom::Kind::MultiPoint) ||
                         (single == Geom::Kind::LineString && *target == Geom::Kind::MultiLineString) ||
                         (single == Geom::Kind::Polygon && *target == Geom::Kind::MultiPolygon);
    if (!promote) return geometry;
    std::vector<Geom::Geometry> one;
    one.push_back(std::move(geometry));
    return Geom::Geometry::collect(*target, std::move(one));
}

Result<GpkgExportStats> GpkgExporter::exportTo(const std::filesystem::path& path, Model::IFeatureCursor& cursor,
                                               const Calc::ContextCalcul& calc, const ExportProgress& progress,
                                               const Threads::CancelToken& cancel) {
    GDALAllRegister();
    GpkgExportStats stats;
    stats.path = path;
    std::uint64_t total = 0;
    const auto groups = groupByLayer(cursor, total);

    CPLErrorReset();
    DatasetGuard ds(GDALOpenEx(path.string().c_str(), GDAL_OF_UPDATE | GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!ds.handle) return fail(gdalError("GpkgExporter::exportTo(open " + path.string() + ")"));

    if (auto repeat = findUniqueRepeat(ds.handle, groups, calc)) {
        return fail(ErrorCode::DuplicateValue,
                    "a value the template declares UNIQUE repeats: " + repeat->layer + "." + repeat->column + " x" +
                        std::to_string(repeat->count) + " (+" + std::to_string(repeat->otherValues) +
                        " other repeated values)",
                    std::string(kGpkgExporterWhere), std::nullopt, uniqueRepeatDetail(*repeat));
    }

    // The whole run is one transaction: with SQLite's default page cache (2 MB) its pages spill to
    // the file and are read back again and again. Up to 256 MB of pages stay in memory instead.
    if (OGRLayerH none = GDALDatasetExecuteSQL(ds.handle, "PRAGMA cache_size=-262144", nullptr, nullptr))
        GDALDatasetReleaseResultSet(ds.handle, none);

    const bool transaction = GDALDatasetStartTransaction(ds.handle, TRUE) == OGRERR_NONE;
    auto abandon = [&](Error error) -> Result<GpkgExportStats> {
        if (transaction) GDALDatasetRollbackTransaction(ds.handle);
        return fail(std::move(error));
    };

    for (const auto& group : groups) {
        if (cancel.isCancelled())
            return abandon(Error(ErrorCode::Cancelled, "export cancelled", std::string(kGpkgExporterWhere)));
        OGRLayerH layer = GDALDatasetGetLayerByName(ds.handle, group.name.c_str());
        if (!layer) continue;

        std::vector<Uuid> ids;
        ids.reserve(group.features.size());
        for (const auto& f : group.features) ids.push_back(f.uuid);
        std::stable_sort(ids.begin(), ids.end());
        std::map<Uuid, std::int64_t> fidOf;
        for (std::size_t i = 0; i < ids.size(); ++i) fidOf.emplace(ids[i], static_cast<std::int64_t>(i + 1));

        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
        const auto target = multiKindOf(layer);
        // Written in FID order, so that the table's B-tree grows at its end; what was kept aside
        // is reported afterwards in the cursor's order.
        std::vector<std::int64_t> fids(group.features.size());
        std::vector<std::size_t> order(group.features.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            fids[k] = fidOf[group.features[k].uuid];
            order[k] = k;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return fids[a] < fids[b]; });
        std::vector<std::pair<std::size_t, DroppedList>> keptAside;
        for (const std::size_t k : order) {
            const auto& feature = group.features[k];
            FeatureGuard out(OGR_F_Create(defn));
            const std::int64_t fid = fids[k];
            OGR_F_SetFID(out.handle, fid);
            if (!feature.geometry.isEmpty()) {
                const auto wkb = Geom::toWkb(promoteToLayerKind(feature.geometry, target));
                CPLErrorReset();
                OGRGeometryH built = nullptr;
                const OGRErr err = OGR_G_CreateFromWkb(wkb.data(), nullptr, &built, static_cast<int>(wkb.size()));
                GeometryGuard geometry(built);
                if (err != OGRERR_NONE || !built)
                    return abandon(gdalError("GpkgExporter::exportTo(wkb " + group.name + ")"));
                OGR_F_SetGeometry(out.handle, built);
            }
            DroppedList dropped;
            for (const auto& [name, value] : feature.attributes) setAttribute(out.handle, name, value, dropped);
            for (const auto& [name, value] : calculatedAttributes(calc, feature))
                setAttribute(out.handle, name, value, dropped);
            fillDetailFields(out.handle, dropped);

            CPLErrorReset();
            if (OGR_L_CreateFeature(layer, out.handle) != OGRERR_NONE)
                return abandon(gdalError("GpkgExporter::exportTo(create " + group.name + ")"));
            if (!dropped.empty()) keptAside.emplace_back(k, std::move(dropped));
            ++stats.features;
            if (progress) progress(stats.features, total, "export");
        }
        std::sort(keptAside.begin(), keptAside.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [k, dropped] : keptAside)
            for (auto& d : dropped) {
                Log::warn(kGpkgExporterWhere, "value dropped: layer " + group.name + ", column " + d.column + ", FID " +
                                                  std::to_string(fids[k]) + ", value '" + d.text + "'");
                stats.dropped.push_back({group.name, fids[k], std::move(d.column), std::move(d.text)});
            }
        ++stats.layers;
    }

    if (transaction) {
        CPLErrorReset();
        if (GDALDatasetCommitTransaction(ds.handle) != OGRERR_NONE)
            return fail(gdalError("GpkgExporter::exportTo(commit)"));
    }
    ds.close();
    return stats;
}

Status GpkgExporter::finish(const std::filesystem::path& path) {
    auto db = Store::SqliteDb::open(path, Store::SqliteDb::OpenMode::ReadWrite);
    if (!db) return fail(std::move(db.error()));
    // VACUUM copies every page twice: with the default page cache they spill to the file on the way.
    for (const char* sql : {"PRAGMA cache_size=-262144", "PRAGMA wal_checkpoint(TRUNCATE)", "PRAGMA journal_mode=DELETE",
                            "VACUUM"})
        if (auto done = db->exec(sql); !done) return done;
    return {};
}

namespace VersionTable {

namespace {
// The decimal digits of the text, every other character skipped; saturates instead of wrapping.
std::uint64_t digitsValue(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        value = value > 100'000'000'000ULL ? value : value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}
}  // namespace

std::optional<VersionRow> rowFromPins(std::string_view validatorLine, std::string_view kitVersion,
                                      std::string_view validatorDate, std::string_view planType) {
    if (validatorLine != "kit") return std::nullopt;
    const auto firstDot = kitVersion.find('.');
    const std::uint64_t major = digitsValue(kitVersion.substr(0, firstDot));
    std::uint64_t minor = 0;
    if (firstDot != std::string_view::npos) {
        const auto rest = kitVersion.substr(firstDot + 1);
        minor = digitsValue(rest.substr(0, rest.find('.')));
    }
    const bool sys = major > 3 || (major == 3 && minor > 0);
    return VersionRow{std::string(kitVersion), std::string(validatorDate), std::string(planType),
                      sys ? "sys__versiune" : "__versiune"};
}

bool hasTable(Store::SqliteDb& db, std::string_view name) {
    auto stmt = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?1");
    if (!stmt || !stmt->bindText(1, name)) return false;
    auto row = stmt->step();
    return row && *row && stmt->columnInt64(0) == 1;
}

Status write(const std::filesystem::path& path, const VersionRow& row) {
    auto db = Store::SqliteDb::open(path, Store::SqliteDb::OpenMode::ReadWrite);
    if (!db) return fail(std::move(db.error()));
    const std::string name = row.table == "sys__versiune" ? "sys__versiune" : "__versiune";
    const bool ogrContents = hasTable(*db, "gpkg_ogr_contents");
    for (const std::string old : {"__versiune", "sys__versiune"}) {
        if (auto r = db->exec("DROP TABLE IF EXISTS \"" + old + "\""); !r) return r;
        if (auto r = db->exec("DELETE FROM gpkg_contents WHERE table_name='" + old + "'"); !r) return r;
        if (ogrContents)
            if (auto r = db->exec("DELETE FROM gpkg_ogr_contents WHERE table_name='" + old + "'"); !r) return r;
    }
    if (auto r = db->exec("CREATE TABLE \"" + name +
                          "\" (\"fid\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"versiune\" TEXT, \"tip\" TEXT, "
                          "\"data\" DATE)");
        !r)
        return r;
    auto insert = db->prepare("INSERT INTO \"" + name + "\" (\"versiune\",\"data\",\"tip\") VALUES (?1,?2,?3)");
    if (!insert) return fail(std::move(insert.error()));
    if (auto r = insert->bindText(1, row.versiune); !r) return r;
    if (auto r = insert->bindText(2, row.data); !r) return r;
    if (auto r = insert->bindText(3, row.tip); !r) return r;
    if (auto r = insert->step(); !r) return fail(std::move(r.error()));
    if (auto r = db->exec("INSERT INTO gpkg_contents (table_name, data_type, identifier, srs_id) VALUES ('" + name +
                          "','attributes','" + name + "',0)");
        !r)
        return r;
    if (ogrContents)
        return db->exec("INSERT INTO gpkg_ogr_contents (table_name, feature_count) VALUES ('" + name + "',1)");
    return {};
}

}  // namespace VersionTable

}  // namespace QV::Core::Export
