#include "import/GeoJsonContextSource.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/Digest.hpp"
#include "core/Limba.hpp"
#include "import/CrsText.hpp"
#include "import/GeoJsonGeometry.hpp"

namespace QV::Core::Import {

using nlohmann::json;

namespace {

constexpr const char* kWhere = "GeoJsonContextSource";

std::unexpected<Error> bad(std::string message) { return fail(ErrorCode::Parse, std::move(message), kWhere); }

// The system of a GeoJSON file that names none (RFC 7946: WGS 84 longitude and latitude).
constexpr std::string_view kRfc7946Crs = "EPSG:4326";

std::string inLanguage(std::string romanian, std::string english) {
    return Limba::Curenta() == Limba::kEngleza ? std::move(english) : std::move(romanian);
}

std::string cannotOpen(const std::string& shown) {
    return inLanguage("Fișierul nu se poate deschide: " + shown + ". Verifică dacă există și dacă ai dreptul să-l citești.",
                      "The file cannot be opened: " + shown + ". Check that it exists and that you may read it.");
}

std::string malformed(const std::string& what) {
    return inLanguage("Fișierul GeoJSON e stricat (" + what + "). Salvează stratul din nou ca GeoJSON din programul GIS și încearcă iar.",
                      "The GeoJSON file is damaged (" + what + "). Save the layer as GeoJSON again from your GIS program and try again.");
}

// The file's name without its extension: the one layer of a file whose features carry no tag.
std::string fileLayerName(const std::filesystem::path& path) {
    std::string name = path.stem().string();
    if (name.empty()) name = path.filename().string();
    return name.empty() ? std::string("GeoJSON") : name;
}

const json& propertiesOf(const json& feature) {
    static const json kNone = json::object();
    if (!feature.is_object()) return kNone;
    const auto p = feature.find("properties");
    return (p != feature.end() && p->is_object()) ? *p : kNone;
}

// Every position of `coordinates` (nested arrays ending in [x, y, ...]) within longitude -180 to
// 180 and latitude -90 to 90. Members that are no position are left to the geometry reader.
bool positionsInLongitudeLatitude(const json& coordinates, int depth = 0) {
    if (!coordinates.is_array() || depth > 8) return true;
    if (coordinates.size() >= 2 && coordinates[0].is_number() && coordinates[1].is_number()) {
        const double x = coordinates[0].get<double>();
        const double y = coordinates[1].get<double>();
        return x >= -180.0 && x <= 180.0 && y >= -90.0 && y <= 90.0;
    }
    for (const auto& c : coordinates)
        if (!positionsInLongitudeLatitude(c, depth + 1)) return false;
    return true;
}

bool inLongitudeLatitude(const json& features) {
    for (const auto& f : features) {
        if (!f.is_object()) continue;
        const auto g = f.find("geometry");
        if (g == f.end() || !g->is_object()) continue;
        if (const auto c = g->find("coordinates"); c != g->end() && !positionsInLongitudeLatitude(*c)) return false;
    }
    return true;
}

std::string ogrTypeOf(const json& v) {
    if (v.is_string()) return "String";
    if (v.is_number_integer()) return "Integer64";
    if (v.is_number_float()) return "Real";
    if (v.is_boolean()) return "Integer";
    return "String";
}

std::string ogrGeometryName(const json& geometry) {
    const auto type = geometry.find("type");
    const std::string t = (type != geometry.end() && type->is_string()) ? type->get<std::string>() : std::string();
    if (t == "MultiPolygon") return "Multi Polygon";
    if (t == "LineString") return "Line String";
    if (t == "MultiLineString") return "Multi Line String";
    // Points are named as such, so that the inventory does not show them as areas.
    if (t == "Point") return "Point";
    if (t == "MultiPoint") return "Multi Point";
    return "Polygon";
}

// The name of a GeoJSON "crs" member ({"type": "name", "properties": {"name": ...}}), its OGC
// URNs read as "EPSG:<code>" and CRS84 (longitude, latitude on WGS 84) as "EPSG:4326"; empty
// when the member is absent or names nothing.
std::string geoJsonCrsName(const json& doc) {
    const std::string text = geoJsonCrsMemberName(doc);
    if (text.empty()) return {};
    if (text == "urn:ogc:def:crs:OGC:1.3:CRS84" || text == "urn:ogc:def:crs:OGC::CRS84" || text == "CRS84") return "EPSG:4326";
    constexpr std::string_view urn = "urn:ogc:def:crs:EPSG:";
    if (text.starts_with(urn)) {
        // "urn:ogc:def:crs:EPSG::3844" or with a version between the colons.
        const std::string_view rest = std::string_view(text).substr(urn.size());
        const auto colon = rest.find(':');
        if (colon != std::string_view::npos)
            if (auto code = Geom::parseEpsgCode("EPSG:" + std::string(rest.substr(colon + 1))))
                return "EPSG:" + std::to_string(*code);
    }
    return text;
}

}  // namespace

Uuid contextUuid(std::string_view id) {
    if (id.empty()) return Uuid::random();
    const auto digest = sha256(std::string("quorvia:context:") + std::string(id));
    std::array<std::uint8_t, 16> bytes{};
    std::copy_n(digest.begin(), 16, bytes.begin());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid::fromBytes(bytes);
}

struct GeoJsonContextSource::Document {
    json value;
};

GeoJsonContextSource::GeoJsonContextSource(std::filesystem::path path, std::string_view chosenCrs) : path_(std::move(path)) {
    systemChosen_ = chosenCrs.find_first_not_of(" \t\r\n") != std::string_view::npos;
}
GeoJsonContextSource::~GeoJsonContextSource() = default;

Status GeoJsonContextSource::load() {
    if (loaded_) return {};
    const std::string shown = path_.string();
    // Only a regular file: a device or a pipe would be read without end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return bad(cannotOpen(shown));
    std::ifstream in(path_, std::ios::binary);
    if (!in) return bad(cannotOpen(shown));
    auto document = std::make_unique<Document>();
    document->value = json::parse(in, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    const json& doc = document->value;
    if (doc.is_discarded() || !doc.is_object())
        return bad(inLanguage("Fișierul nu e GeoJSON (nu se citește ca obiect JSON): " + shown +
                                  ". Salvează stratul ca GeoJSON din programul GIS și încearcă din nou.",
                              "The file is not GeoJSON (it does not read as a JSON object): " + shown +
                                  ". Save the layer as GeoJSON from your GIS program and try again."));
    // Members of the wrong JSON type are bad data like any other, not an exception.
    try {
        const std::string type = doc.value("type", std::string());
        const auto features = doc.find("features");
        if (type != "FeatureCollection" || features == doc.end() || !features->is_array())
            return bad(inLanguage("Fișierul nu e o colecție de obiecte GeoJSON (FeatureCollection). Salvează stratul ca GeoJSON "
                                  "din programul GIS și încearcă din nou.",
                                  "The file is not a GeoJSON collection of features (FeatureCollection). Save the layer as "
                                  "GeoJSON from your GIS program and try again."));
        const json metadata = doc.value("metadata", json::object());
        if (!metadata.is_object()) return bad(malformed("\"metadata\""));
        // The system the file names: the service's "metadata.crs", else the GeoJSON "crs" member.
        // A file naming none is in WGS 84 longitude and latitude, as RFC 7946 has it, unless the
        // user chose its system.
        const std::string crs = metadata.value("crs", std::string());
        std::string sourceCrs = crs.empty() ? geoJsonCrsName(doc) : crs;
        if (sourceCrs.empty() && !systemChosen_) {
            if (!inLongitudeLatitude(*features))
                return bad(inLanguage("Fișierul nu spune în ce sistem de coordonate e, iar coordonatele lui nu sunt longitudine și "
                                      "latitudine (WGS 84, cum cere GeoJSON). Alege sistemul fișierului (de pildă EPSG:3844 "
                                      "pentru Stereo 70) și citește-l din nou.",
                                      "The file does not say which coordinate system it is in, and its coordinates are not "
                                      "longitude and latitude (WGS 84, as GeoJSON has it). Choose the file's system (for "
                                      "example EPSG:3844 for Stereo 70) and read it again."));
            sourceCrs = std::string(kRfc7946Crs);
        }
        std::vector<SourceNotice> notices;
        if (metadata.value("truncated", false))
            addNotice(notices, "context-truncated", "server hit its 40k-feature cap — fetch a smaller bbox for complete context");
        // Features tagged with a "layer" property group by it; the others form one layer named
        // after the file, as a GIS program's export of one layer has them.
        const std::string fileLayer = fileLayerName(path_);
        std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
        for (std::size_t i = 0; i < features->size(); ++i) {
            const json& f = (*features)[i];
            if (!f.is_object()) {
                addNotice(notices, "context-feature-skipped", "feature without properties");
                continue;
            }
            const auto p = f.find("properties");
            const json* properties = (p != f.end() && p->is_object()) ? &*p : nullptr;
            std::string name = fileLayer;
            if (properties)
                if (const auto layer = properties->find("layer"); layer != properties->end() && !layer->is_null()) {
                    if (!layer->is_string()) name = layer->dump();
                    else if (!layer->get_ref<const std::string&>().empty()) name = layer->get<std::string>();
                }
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
            if (group == groups.end()) group = groups.insert(groups.end(), {name, {}});
            group->second.push_back(i);
        }
        document_ = std::move(document);
        groups_ = std::move(groups);
        notices_ = std::move(notices);
        sourceCrs_ = std::move(sourceCrs);
    } catch (const json::exception& e) {
        return bad(malformed(e.what()));
    }
    loaded_ = true;
    return {};
}

Result<std::vector<SourceLayerInfo>> GeoJsonContextSource::scan() {
    if (auto ok = load(); !ok) return fail(std::move(ok.error()));
    const json& features = document_->value["features"];
    std::vector<SourceLayerInfo> layers;
    for (const auto& [name, indexes] : groups_) {
        SourceLayerInfo info{name, "", sourceCrs_, static_cast<std::int64_t>(indexes.size()), {}};
        for (std::size_t i : indexes) {
            const json& f = features[i];
            if (info.geometryTypeName.empty())
                if (auto g = f.find("geometry"); g != f.end() && g->is_object()) info.geometryTypeName = ogrGeometryName(*g);
            for (const auto& [key, value] : propertiesOf(f).items()) {  // nlohmann keeps keys sorted
                if (key == "layer" || value.is_null()) continue;
                const bool known = std::any_of(info.columns.begin(), info.columns.end(), [&](const auto& c) { return c.name == key; });
                if (!known) info.columns.push_back({key, ogrTypeOf(value)});
            }
        }
        if (info.geometryTypeName.empty()) info.geometryTypeName = "Polygon";
        layers.push_back(std::move(info));
    }
    return layers;
}

Result<std::vector<Model::Feature>> GeoJsonContextSource::readLayer(const LayerMapping& mapping) {
    if (auto ok = load(); !ok) return fail(std::move(ok.error()));
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == mapping.sourceLayer; });
    if (group == groups_.end())
        return bad(inLanguage("Stratul «" + mapping.sourceLayer + "» nu e în fișier. Citește fișierul din nou și alege dintre straturile lui.",
                              "Layer «" + mapping.sourceLayer + "» is not in the file. Read the file again and choose among its layers."));
    const json& features = document_->value["features"];
    std::vector<Model::Feature> out;
    for (std::size_t i : group->second) {
        const json& f = features[i];
        const auto g = f.find("geometry");
        if (g == f.end() || !g->is_object()) {
            addNotice(notices_, "context-bad-geometry", mapping.sourceLayer + ": feature without geometry");
            continue;
        }
        auto geometry = parseGeoJsonLines(*g);
        if (!geometry) {
            addNotice(notices_, "context-bad-geometry", mapping.sourceLayer + ": " + geometry.error().message);
            continue;
        }
        const json& properties = propertiesOf(f);
        Model::AttributeMap attributes;
        for (const auto& column : mapping.columns) {
            const auto v = properties.find(column.sourceColumn);
            if (v == properties.end() || v->is_null()) continue;
            if (v->is_string()) attributes.set(column.targetColumn, v->get<std::string>());
            else if (v->is_number_unsigned()) attributes.set(column.targetColumn, static_cast<std::int64_t>(v->get<std::uint64_t>()));
            else if (v->is_number_integer()) attributes.set(column.targetColumn, v->get<std::int64_t>());
            else if (v->is_number_float()) attributes.set(column.targetColumn, v->get<double>());
            else if (v->is_boolean()) attributes.set(column.targetColumn, v->get<bool>());
        }
        const auto id = properties.find("id");
        const std::string idText = (id != properties.end() && id->is_string()) ? id->get<std::string>() : std::string();
        out.emplace_back(contextUuid(idText), mapping.targetLayer, std::move(*geometry), std::move(attributes), 0,
                         std::array<std::uint8_t, 32>{});
    }
    return out;
}

std::vector<SourceNotice> GeoJsonContextSource::diagnostics() {
    (void)load();
    return notices_;
}

}  // namespace QV::Core::Import
