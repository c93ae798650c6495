// The model as JSON (for the dump and the rows of the project file) and the project file itself,
// an SQLite database: one table per kind of row, the row's fields as JSON text, bytes as BLOBs.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "api/detail/State.hpp"

namespace QV::Host {

using nlohmann::json;

void to_json(json& j, const Guid& g) { j = g.text(); }
void from_json(const json& j, Guid& g) {
    auto p = Guid::parse(j.get<std::string>());
    if (!p) throw std::runtime_error("bad GUID text");
    g = *p;
}

namespace {

std::string hexOf(const std::vector<std::uint8_t>& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    s.reserve(b.size() * 2);
    for (auto c : b) {
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    auto v = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw std::runtime_error("bad hex text");
    };
    if (s.size() % 2) throw std::runtime_error("bad hex text");
    std::vector<std::uint8_t> out(s.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(v(s[2 * i]) * 16 + v(s[2 * i + 1]));
    return out;
}

}  // namespace

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Coord, x, y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Coord3, x, y, z)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Box, xMin, yMin, xMax, yMax)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PolyArc, begin, end, angle)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Outline, coords, ends, arcs, vertexIds, edgeIds)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Colour, r, g, b)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Value, type, integer, real, text, boolean, guid)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PropertyValue, status, values)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LibParam, name, type, flags, description, number, text, dim1, dim2,
                                                numbers, texts)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ZoneData, outline, category, name, number, manual, contourPen,
                                                contourLineType, ownFill, fillType, fillPen, fillBackgroundPen,
                                                followsContourLineType, auxReal, stampPosition, height, params)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(HatchData, outline, showArea, auxSetting, ownFlags, foreground,
                                                fillType, fillPen, backgroundPen)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PolylineData, outline, pen, penAux, lineType, width)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LineData, begin, end, pen, lineType)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ArcData, centre, radius, beginAngle, endAngle, whole, ratio, pen)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ObjectData, libPart, position, angle, xRatio, yRatio, a, b, mirrored,
                                                homeStoryOffset, params)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TextData, anchor, justification, auxSetting, auxShort, size, fixedSize,
                                                pen, angle, content)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelPoint, point, vertex)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MeshData, outline, heights, levelPoints, levelEnds, contourPen,
                                                sectionPen, overrideSurface, surface, ridges)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(WallData, begin, end, thickness)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ShapeData, outline, thickness, open)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DimensionData, points, text)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DrawingData, name, position, scale, linkKind, linkedView)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(HotspotData, position, pen)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LayerData, intersectionGroup)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LineItem, kind, dash, gap, begin, end)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LineTypeData, kind, headerFlags, scale, period, height, items)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(HatchLine, spacing, direction, offsetX, offsetY, offsetAlong,
                                                partCount, firstPart)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FillData, kind, headerFlags, bitmap, spacingX, spacingY, angle, lines,
                                                parts)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ZoneCategoryData, code, colour, stamp)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SurfaceData, materialType, ambient, diffuse, specular, transparency,
                                                shine, emission, colour)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Pen, colour, width)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PenTableData, pens)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LayerStatus, flags, intersectionGroup)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LayerCombinationData, status)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PropertyGroup, guid, name, description, builtIn)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EnumOption, key, display)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PropertyDefinition, guid, group, name, description, collection,
                                                valueType, measure, defaultValue, availability, options, editable,
                                                builtIn)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ClassificationSystem, guid, name, description, source, editionVersion,
                                                editionDate)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ClassificationItem, guid, system, parent, id, name, description, order)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Story, index, name, level)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GeoLocation, longitude, latitude, altitude, north, eastings, northings,
                                                elevation, projectPosition, surveyPointLocked, crsName, geodeticDatum,
                                                mapProjection, xAxisAbscissa, xAxisOrdinate, scale)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Group, guid, parent, members)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ProjectSettings, name, drawingScale, currentStory, currentPenTable,
                                                currentLayerCombination, workingUnits, currentDatabase, activeOverrides)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Database, id, kind, name, masterId, widthMm, heightMm)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AttributeFolder, type, path)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ViewSettings, layerCombination, storedLayerCombination, scale, penSet,
                                                overrideCombination, renovationFilter, modelViewOptions)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(NavigatorItem, guid, map, parent, name, type, databaseId, order, view)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OverrideRuleGroup, guid, name)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FillCategories, cut, cover, drafting)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SurfaceCategories, cut, uncut)

namespace {

template <class T>
json opt(const std::optional<T>& v) {
    return v ? json(*v) : json(nullptr);
}
template <class T>
void getOpt(const json& j, const char* key, std::optional<T>& v) {
    if (j.contains(key) && !j.at(key).is_null())
        v = j.at(key).get<T>();
    else
        v.reset();
}

}  // namespace

void to_json(json& j, const OverrideStyle& s) {
    j = json{{"lineType", opt(s.lineType)},
             {"lineMarkerTextPen", opt(s.lineMarkerTextPen)},
             {"fillType", opt(s.fillType)},
             {"fillCategories", s.fillCategories},
             {"fillForegroundPen", opt(s.fillForegroundPen)},
             {"fillForegroundCategories", s.fillForegroundCategories},
             {"fillBackgroundPen", opt(s.fillBackgroundPen)},
             {"fillBackgroundColour", opt(s.fillBackgroundColour)},
             {"fillBackgroundCategories", s.fillBackgroundCategories},
             {"surface", opt(s.surface)},
             {"surfaceColour", opt(s.surfaceColour)},
             {"surfaceCategories", s.surfaceCategories},
             {"showSkinSeparators", opt(s.showSkinSeparators)},
             {"overridePenColourAndThickness", opt(s.overridePenColourAndThickness)},
             {"hiddenContours", opt(s.hiddenContours)}};
}
void from_json(const json& j, OverrideStyle& s) {
    getOpt(j, "lineType", s.lineType);
    getOpt(j, "lineMarkerTextPen", s.lineMarkerTextPen);
    getOpt(j, "fillType", s.fillType);
    s.fillCategories = j.at("fillCategories").get<FillCategories>();
    getOpt(j, "fillForegroundPen", s.fillForegroundPen);
    s.fillForegroundCategories = j.at("fillForegroundCategories").get<FillCategories>();
    getOpt(j, "fillBackgroundPen", s.fillBackgroundPen);
    getOpt(j, "fillBackgroundColour", s.fillBackgroundColour);
    s.fillBackgroundCategories = j.at("fillBackgroundCategories").get<FillCategories>();
    getOpt(j, "surface", s.surface);
    getOpt(j, "surfaceColour", s.surfaceColour);
    s.surfaceCategories = j.at("surfaceCategories").get<SurfaceCategories>();
    getOpt(j, "showSkinSeparators", s.showSkinSeparators);
    getOpt(j, "overridePenColourAndThickness", s.overridePenColourAndThickness);
    getOpt(j, "hiddenContours", s.hiddenContours);
}

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OverrideRule, guid, group, name, style, criterion, builtIn)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OverrideCombination, guid, name, rules, builtIn)

void to_json(json& j, const PictureData& p) {
    j = json{{"box", p.box}, {"flag", p.flag}, {"storageFormat", p.storageFormat}, {"mimeType", p.mimeType},
             {"name", p.name}, {"bytes", hexOf(p.bytes)}};
}
void from_json(const json& j, PictureData& p) {
    p.box = j.at("box").get<Box>();
    p.flag = j.at("flag").get<bool>();
    p.storageFormat = j.at("storageFormat").get<std::int32_t>();
    p.mimeType = j.at("mimeType").get<std::string>();
    p.name = j.at("name").get<std::string>();
    p.bytes = bytesOf(j.at("bytes").get<std::string>());
}

void to_json(json& j, const UserData& u) {
    j = json{{"version", u.version}, {"platform", u.platform}, {"flags", u.flags}, {"bytes", hexOf(u.bytes)}};
}
void from_json(const json& j, UserData& u) {
    u.version = j.at("version").get<std::uint16_t>();
    u.platform = j.at("platform").get<std::uint16_t>();
    u.flags = j.at("flags").get<std::uint32_t>();
    u.bytes = bytesOf(j.at("bytes").get<std::string>());
}

void to_json(json& j, const LibSection& s) { j = json{{"code", s.code}, {"bytes", hexOf(s.bytes)}}; }
void from_json(const json& j, LibSection& s) {
    s.code = j.at("code").get<std::string>();
    s.bytes = bytesOf(j.at("bytes").get<std::string>());
}

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LibraryPart, index, unId, parentUnId, name, partType, placeable,
                                                isTemplate, embedded, location, sections, params)

void to_json(json& j, const AddOnObject& o) {
    j = json{{"id", o.id}, {"name", o.name}, {"unique", o.unique}, {"content", hexOf(o.content)}};
}
void from_json(const json& j, AddOnObject& o) {
    o.id = j.at("id").get<Guid>();
    o.name = j.at("name").get<std::string>();
    o.unique = j.at("unique").get<bool>();
    o.content = bytesOf(j.at("content").get<std::string>());
}

namespace {

template <std::size_t I = 1>
void bodyFromJson(std::size_t kind, const json& j, ElementBody& body) {
    if constexpr (I < std::variant_size_v<ElementBody>) {
        if (kind == I) {
            body = j.get<std::variant_alternative_t<I, ElementBody>>();
            return;
        }
        bodyFromJson<I + 1>(kind, j, body);
    } else {
        body = std::monostate{};
    }
}

template <std::size_t I = 1>
void attrBodyFromJson(std::size_t kind, const json& j, AttributeBody& body) {
    if constexpr (I < std::variant_size_v<AttributeBody>) {
        if (kind == I) {
            body = j.get<std::variant_alternative_t<I, AttributeBody>>();
            return;
        }
        attrBodyFromJson<I + 1>(kind, j, body);
    } else {
        body = std::monostate{};
    }
}

}  // namespace

void to_json(json& j, const Element& e) {
    json body = nullptr;
    std::visit(
        [&](const auto& b) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(b)>, std::monostate>) body = b;
        },
        e.body);
    j = json{{"guid", e.guid},
             {"type", e.type},
             {"variation", e.variation},
             {"layer", e.layer},
             {"story", e.story},
             {"database", e.database},
             {"level", e.level},
             {"height", e.height},
             {"drawOrder", e.drawOrder},
             {"idText", e.idText},
             {"group", e.group},
             {"links", e.links},
             {"userData", e.userData ? json(*e.userData) : json(nullptr)},
             {"properties", e.properties},
             {"classification", e.classification},
             {"bodyKind", e.body.index()},
             {"body", body}};
}

void from_json(const json& j, Element& e) {
    e.guid = j.at("guid").get<Guid>();
    e.type = j.at("type").get<ElementType>();
    e.variation = j.at("variation").get<std::int16_t>();
    e.layer = j.at("layer").get<std::int32_t>();
    e.story = j.at("story").get<std::int16_t>();
    e.database = j.at("database").get<std::int32_t>();
    e.level = j.at("level").get<double>();
    e.height = j.at("height").get<double>();
    e.drawOrder = j.at("drawOrder").get<std::int32_t>();
    // Files written before the element ID was kept have none.
    if (j.contains("idText")) e.idText = j.at("idText").get<std::string>();
    e.group = j.at("group").get<Guid>();
    e.links = j.at("links").get<std::vector<Guid>>();
    if (!j.at("userData").is_null()) e.userData = j.at("userData").get<UserData>();
    e.properties = j.at("properties").get<std::map<Guid, PropertyValue>>();
    e.classification = j.at("classification").get<std::map<Guid, Guid>>();
    bodyFromJson(j.at("bodyKind").get<std::size_t>(), j.at("body"), e.body);
}

void to_json(json& j, const Attribute& a) {
    json body = nullptr;
    std::visit(
        [&](const auto& b) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(b)>, std::monostate>) body = b;
        },
        a.body);
    j = json{{"type", a.type},     {"index", a.index},     {"guid", a.guid},
             {"name", a.name},     {"flags", a.flags},     {"folder", a.folder},
             {"builtIn", a.builtIn}, {"bodyKind", a.body.index()}, {"body", body}};
}

void from_json(const json& j, Attribute& a) {
    a.type = j.at("type").get<AttributeType>();
    a.index = j.at("index").get<std::int32_t>();
    a.guid = j.at("guid").get<Guid>();
    a.name = j.at("name").get<std::string>();
    a.flags = j.at("flags").get<std::uint16_t>();
    a.folder = j.at("folder").get<std::vector<std::string>>();
    a.builtIn = j.at("builtIn").get<bool>();
    attrBodyFromJson(j.at("bodyKind").get<std::size_t>(), j.at("body"), a.body);
}

namespace detail {

namespace {

constexpr const char* kFormat = "quorvia-standin-project";
constexpr int kVersion = 1;

template <class V>
json seqRows(const std::map<std::uint64_t, V>& rows) {
    json a = json::array();
    for (const auto& [seq, v] : rows) a.push_back(json{{"seq", seq}, {"row", v}});
    return a;
}

template <class K, class V>
json keyedRows(const std::map<K, V>& rows) {
    json a = json::array();
    for (const auto& [k, v] : rows) a.push_back(v);
    return a;
}

// The whole model, tables in a fixed order.
json modelJson(const State& s) {
    json counters = json::array();
    for (const auto& [k, v] : s.counters.rows()) counters.push_back(json::array({k, v}));
    json defaults = json::array();
    for (const auto& [t, e] : s.toolDefaults.rows()) defaults.push_back(e);
    return json{{"format", kFormat},
                {"version", kVersion},
                {"elements", seqRows(s.elements.rows())},
                {"attributes", keyedRows(s.attributes.rows())},
                {"addOnObjects", seqRows(s.addOnObjects.rows())},
                {"propertyGroups", seqRows(s.propertyGroups.rows())},
                {"propertyDefinitions", seqRows(s.propertyDefinitions.rows())},
                {"classificationSystems", seqRows(s.classificationSystems.rows())},
                {"classificationItems", seqRows(s.classificationItems.rows())},
                {"groups", seqRows(s.groups.rows())},
                {"stories", keyedRows(s.stories.rows())},
                {"library", keyedRows(s.library.rows())},
                {"toolDefaults", defaults},
                {"databases", keyedRows(s.databases.rows())},
                {"attributeFolders", keyedRows(s.attributeFolders.rows())},
                {"navigator", seqRows(s.navigator.rows())},
                {"overrideGroups", seqRows(s.overrideGroups.rows())},
                {"overrideRules", seqRows(s.overrideRules.rows())},
                {"overrideCombinations", seqRows(s.overrideCombinations.rows())},
                {"geoLocation", *s.geo.find(0)},
                {"settings", *s.settings.find(0)},
                {"counters", counters}};
}

class Db {
public:
    ~Db() {
        if (db_) sqlite3_close(db_);
    }
    bool open(const std::filesystem::path& p, int flags) {
        return sqlite3_open_v2(p.string().c_str(), &db_, flags, nullptr) == SQLITE_OK;
    }
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3* get() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) == SQLITE_OK; }
    ~Stmt() { sqlite3_finalize(st_); }
    bool ok() const { return ok_; }
    void text(int i, const std::string& v) { sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void integer(int i, std::int64_t v) { sqlite3_bind_int64(st_, i, v); }
    void blob(int i, const std::vector<std::uint8_t>& v) {
        sqlite3_bind_blob(st_, i, v.empty() ? "" : static_cast<const void*>(v.data()), static_cast<int>(v.size()),
                          SQLITE_TRANSIENT);
    }
    bool run() {
        const int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return rc == SQLITE_DONE;
    }
    bool next() { return sqlite3_step(st_) == SQLITE_ROW; }
    std::int64_t columnInt(int i) { return sqlite3_column_int64(st_, i); }
    std::string columnText(int i) {
        const auto* p = sqlite3_column_text(st_, i);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, i)))
                 : std::string();
    }
    std::vector<std::uint8_t> columnBlob(int i) {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st_, i));
        const int n = sqlite3_column_bytes(st_, i);
        return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
    }
    bool columnNull(int i) { return sqlite3_column_type(st_, i) == SQLITE_NULL; }

private:
    sqlite3_stmt* st_ = nullptr;
    bool ok_ = false;
};

constexpr const char* kSchema = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE elements(seq INTEGER PRIMARY KEY, guid TEXT NOT NULL UNIQUE, type INTEGER NOT NULL,
  layer INTEGER NOT NULL, story INTEGER NOT NULL, user_data_version INTEGER, user_data BLOB, data TEXT NOT NULL);
CREATE TABLE attributes(type INTEGER NOT NULL, idx INTEGER NOT NULL, guid TEXT NOT NULL, name TEXT NOT NULL,
  data TEXT NOT NULL, PRIMARY KEY(type, idx));
CREATE TABLE addon_objects(seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  is_unique INTEGER NOT NULL, content BLOB NOT NULL);
CREATE TABLE records(kind TEXT NOT NULL, key INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY(kind, key));
)";

}  // namespace

std::string dumpModel(const State& s) { return modelJson(s).dump(1); }

Code saveProjectFile(const State& s, const std::filesystem::path& file) {
    std::error_code ec;
    const auto tmp = std::filesystem::path(file.string() + ".tmp");
    std::filesystem::remove(tmp, ec);
    {
        Db db;
        if (!db.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return kErrFileIo;
        if (!db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;") || !db.exec(kSchema) ||
            !db.exec("BEGIN"))
            return kErrFileIo;
        bool ok = true;
        {
            Stmt meta(db.get(), "INSERT INTO meta(key, value) VALUES(?1, ?2)");
            ok = ok && meta.ok();
            meta.text(1, "format");
            meta.text(2, kFormat);
            ok = ok && meta.run();
            meta.text(1, "version");
            meta.text(2, std::to_string(kVersion));
            ok = ok && meta.run();

            Stmt el(db.get(),
                    "INSERT INTO elements(seq, guid, type, layer, story, user_data_version, user_data, data) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
            ok = ok && el.ok();
            for (const auto& [seq, e] : s.elements.rows()) {
                if (!ok) break;
                json j = e;
                j.erase("userData");
                el.integer(1, static_cast<std::int64_t>(seq));
                el.text(2, e.guid.text());
                el.integer(3, static_cast<std::int64_t>(e.type));
                el.integer(4, e.layer);
                el.integer(5, e.story);
                if (e.userData) {
                    el.integer(6, e.userData->version);
                    el.blob(7, e.userData->bytes);
                    j["userDataHeader"] = json{{"platform", e.userData->platform}, {"flags", e.userData->flags}};
                }
                el.text(8, j.dump());
                ok = el.run();
            }

            Stmt at(db.get(), "INSERT INTO attributes(type, idx, guid, name, data) VALUES(?1, ?2, ?3, ?4, ?5)");
            ok = ok && at.ok();
            for (const auto& [k, a] : s.attributes.rows()) {
                if (!ok) break;
                at.integer(1, k.first);
                at.integer(2, k.second);
                at.text(3, a.guid.text());
                at.text(4, a.name);
                at.text(5, json(a).dump());
                ok = at.run();
            }

            Stmt ob(db.get(), "INSERT INTO addon_objects(seq, id, name, is_unique, content) VALUES(?1, ?2, ?3, ?4, ?5)");
            ok = ok && ob.ok();
            for (const auto& [seq, o] : s.addOnObjects.rows()) {
                if (!ok) break;
                ob.integer(1, static_cast<std::int64_t>(seq));
                ob.text(2, o.id.text());
                ob.text(3, o.name);
                ob.integer(4, o.unique ? 1 : 0);
                ob.blob(5, o.content);
                ok = ob.run();
            }

            Stmt rec(db.get(), "INSERT INTO records(kind, key, data) VALUES(?1, ?2, ?3)");
            ok = ok && rec.ok();
            auto put = [&](const char* kind, std::int64_t key, const json& data) {
                if (!ok) return;
                rec.text(1, kind);
                rec.integer(2, key);
                rec.text(3, data.dump());
                ok = rec.run();
            };
            for (const auto& [seq, v] : s.propertyGroups.rows()) put("propertyGroup", static_cast<std::int64_t>(seq), v);
            for (const auto& [seq, v] : s.propertyDefinitions.rows())
                put("propertyDefinition", static_cast<std::int64_t>(seq), v);
            for (const auto& [seq, v] : s.classificationSystems.rows())
                put("classificationSystem", static_cast<std::int64_t>(seq), v);
            for (const auto& [seq, v] : s.classificationItems.rows())
                put("classificationItem", static_cast<std::int64_t>(seq), v);
            for (const auto& [seq, v] : s.groups.rows()) put("group", static_cast<std::int64_t>(seq), v);
            for (const auto& [k, v] : s.stories.rows()) put("story", k, v);
            for (const auto& [k, v] : s.library.rows()) put("libraryPart", k, v);
            for (const auto& [k, v] : s.toolDefaults.rows()) put("toolDefault", k, v);
            for (const auto& [k, v] : s.counters.rows()) put("counter", k, v);
            for (const auto& [k, v] : s.databases.rows()) put("database", k, v);
            {
                std::int64_t n = 0;
                for (const auto& [k, v] : s.attributeFolders.rows()) put("attributeFolder", ++n, v);
            }
            for (const auto& [seq, v] : s.navigator.rows()) put("navigatorItem", static_cast<std::int64_t>(seq), v);
            for (const auto& [seq, v] : s.overrideGroups.rows()) put("overrideGroup", static_cast<std::int64_t>(seq), v);
            for (const auto& [seq, v] : s.overrideRules.rows()) put("overrideRule", static_cast<std::int64_t>(seq), v);
            for (const auto& [seq, v] : s.overrideCombinations.rows())
                put("overrideCombination", static_cast<std::int64_t>(seq), v);
            put("geoLocation", 0, *s.geo.find(0));
            put("settings", 0, *s.settings.find(0));
        }
        if (!ok || !db.exec("COMMIT")) return kErrFileIo;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return kErrFileIo;
    }
    return kOk;
}

Code loadProjectFile(State& s, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return kErrFileIo;
    Db db;
    if (!db.open(file, SQLITE_OPEN_READONLY)) return kErrFileIo;
    std::map<std::uint64_t, Element> elements;
    std::map<AttrKey, Attribute> attributes;
    std::map<std::uint64_t, AddOnObject> objects;
    std::map<std::uint64_t, PropertyGroup> pgroups;
    std::map<std::uint64_t, PropertyDefinition> pdefs;
    std::map<std::uint64_t, ClassificationSystem> csystems;
    std::map<std::uint64_t, ClassificationItem> citems;
    std::map<std::uint64_t, Group> groups;
    std::map<std::int16_t, Story> stories;
    std::map<std::int32_t, LibraryPart> library;
    std::map<std::int16_t, Element> defaults;
    std::map<int, std::int64_t> counters;
    std::map<std::int32_t, Database> databases;
    std::map<std::pair<std::int16_t, std::vector<std::string>>, AttributeFolder> folders;
    std::map<std::uint64_t, NavigatorItem> navigator;
    std::map<std::uint64_t, OverrideRuleGroup> ogroups;
    std::map<std::uint64_t, OverrideRule> orules;
    std::map<std::uint64_t, OverrideCombination> ocombinations;
    std::optional<GeoLocation> geo;
    std::optional<ProjectSettings> settings;
    try {
        {
            Stmt meta(db.get(), "SELECT value FROM meta WHERE key = 'format'");
            if (!meta.ok() || !meta.next() || meta.columnText(0) != kFormat) return kErrFileFormat;
        }
        {
            Stmt meta(db.get(), "SELECT value FROM meta WHERE key = 'version'");
            if (!meta.ok() || !meta.next() || meta.columnText(0) != std::to_string(kVersion)) return kErrFileFormat;
        }
        Stmt el(db.get(), "SELECT seq, user_data_version, user_data, data FROM elements ORDER BY seq");
        if (!el.ok()) return kErrFileFormat;
        while (el.next()) {
            json j = json::parse(el.columnText(3));
            json header = j.contains("userDataHeader") ? j["userDataHeader"] : json();
            j.erase("userDataHeader");
            j["userData"] = nullptr;
            Element e = j.get<Element>();
            if (!el.columnNull(1)) {
                UserData u;
                u.version = static_cast<std::uint16_t>(el.columnInt(1));
                u.bytes = el.columnBlob(2);
                if (header.is_object()) {
                    u.platform = header.at("platform").get<std::uint16_t>();
                    u.flags = header.at("flags").get<std::uint32_t>();
                }
                e.userData = std::move(u);
            }
            elements.emplace(static_cast<std::uint64_t>(el.columnInt(0)), std::move(e));
        }
        Stmt at(db.get(), "SELECT data FROM attributes ORDER BY type, idx");
        if (!at.ok()) return kErrFileFormat;
        while (at.next()) {
            Attribute a = json::parse(at.columnText(0)).get<Attribute>();
            attributes.emplace(AttrKey{static_cast<std::int16_t>(a.type), a.index}, std::move(a));
        }
        Stmt ob(db.get(), "SELECT seq, id, name, is_unique, content FROM addon_objects ORDER BY seq");
        if (!ob.ok()) return kErrFileFormat;
        while (ob.next()) {
            AddOnObject o;
            auto id = Guid::parse(ob.columnText(1));
            if (!id) return kErrFileFormat;
            o.id = *id;
            o.name = ob.columnText(2);
            o.unique = ob.columnInt(3) != 0;
            o.content = ob.columnBlob(4);
            objects.emplace(static_cast<std::uint64_t>(ob.columnInt(0)), std::move(o));
        }
        Stmt rec(db.get(), "SELECT kind, key, data FROM records ORDER BY kind, key");
        if (!rec.ok()) return kErrFileFormat;
        while (rec.next()) {
            const std::string kind = rec.columnText(0);
            const std::int64_t key = rec.columnInt(1);
            const json j = json::parse(rec.columnText(2));
            const auto seq = static_cast<std::uint64_t>(key);
            if (kind == "propertyGroup") pgroups.emplace(seq, j.get<PropertyGroup>());
            else if (kind == "propertyDefinition") pdefs.emplace(seq, j.get<PropertyDefinition>());
            else if (kind == "classificationSystem") csystems.emplace(seq, j.get<ClassificationSystem>());
            else if (kind == "classificationItem") citems.emplace(seq, j.get<ClassificationItem>());
            else if (kind == "group") groups.emplace(seq, j.get<Group>());
            else if (kind == "story") stories.emplace(static_cast<std::int16_t>(key), j.get<Story>());
            else if (kind == "libraryPart") library.emplace(static_cast<std::int32_t>(key), j.get<LibraryPart>());
            else if (kind == "toolDefault") defaults.emplace(static_cast<std::int16_t>(key), j.get<Element>());
            else if (kind == "counter") counters.emplace(static_cast<int>(key), j.get<std::int64_t>());
            else if (kind == "database") databases.emplace(static_cast<std::int32_t>(key), j.get<Database>());
            else if (kind == "attributeFolder") {
                auto f = j.get<AttributeFolder>();
                folders.emplace(std::make_pair(static_cast<std::int16_t>(f.type), f.path), f);
            }
            else if (kind == "navigatorItem") navigator.emplace(seq, j.get<NavigatorItem>());
            else if (kind == "overrideGroup") ogroups.emplace(seq, j.get<OverrideRuleGroup>());
            else if (kind == "overrideRule") orules.emplace(seq, j.get<OverrideRule>());
            else if (kind == "overrideCombination") ocombinations.emplace(seq, j.get<OverrideCombination>());
            else if (kind == "geoLocation") geo = j.get<GeoLocation>();
            else if (kind == "settings") settings = j.get<ProjectSettings>();
            else return kErrFileFormat;
        }
    } catch (const std::exception&) {
        return kErrFileFormat;
    }
    if (!geo || !settings) return kErrFileFormat;

    s.resetModel();
    s.elements.reset(std::move(elements));
    s.attributes.reset(std::move(attributes));
    s.addOnObjects.reset(std::move(objects));
    s.propertyGroups.reset(std::move(pgroups));
    s.propertyDefinitions.reset(std::move(pdefs));
    s.classificationSystems.reset(std::move(csystems));
    s.classificationItems.reset(std::move(citems));
    s.groups.reset(std::move(groups));
    s.stories.reset(std::move(stories));
    s.library.reset(std::move(library));
    s.toolDefaults.reset(std::move(defaults));
    s.counters.reset(std::move(counters));
    s.databases.reset(std::move(databases));
    s.attributeFolders.reset(std::move(folders));
    s.navigator.reset(std::move(navigator));
    s.overrideGroups.reset(std::move(ogroups));
    s.overrideRules.reset(std::move(orules));
    s.overrideCombinations.reset(std::move(ocombinations));
    s.geo.reset({{0, *geo}});
    s.settings.reset({{0, *settings}});
    s.location = file;
    s.untitled = false;
    return kOk;
}

}  // namespace detail
}  // namespace QV::Host
