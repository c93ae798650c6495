#include "DemoProject.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "api/AttributeTypes.hpp"
#include "api/Attributes.hpp"
#include "api/ElementTypes.hpp"
#include "api/Elements.hpp"
#include "api/Host.hpp"
#include "api/Project.hpp"
#include "api/Undo.hpp"
#include "core/UserData.hpp"
#include "core/Uuid.hpp"
#include "zoning/CoduriZone.hpp"

namespace QV::Host {

namespace {

// The survey point: Bucharest, Sector 1, by the Dorobanți roundabout (Stereo 70, metres).
constexpr double kEast = 588000;
constexpr double kNorth = 326000;

struct Parcel {
    const char* number;      // cadastral number as it appears on the plan
    double x0, y0, x1, y1;   // model metres from the survey point
};

// One street front of six plots north of the street, two larger plots south of it.
constexpr Parcel kParcels[] = {
    {"IE 201341", -60, 10, -40, 50}, {"IE 201342", -40, 10, -18, 52}, {"IE 201343", -18, 10, 2, 48},
    {"IE 201344", 2, 10, 24, 50},    {"IE 201345", 24, 10, 44, 47},   {"IE 201346", 44, 10, 66, 51},
    {"IE 230117", -60, -60, -5, -12}, {"IE 230118", -5, -60, 66, -12},
};

struct Zone {
    const char* code;        // the official functional-zone code, shown as the zone number
    const char* name;
    const char* category;
    Colour colour;
    std::vector<Coord> ring;
    const char* layer;       // template layer, without the add-on's prefix
    const char* feature;     // the planning feature it carries; null: drawn but not adopted yet
};

// The identity the add-on keeps in an adopted element's user data.
UserData identity(const char* feature, const char* schemaLayer) {
    Core::UserData record;
    record.featureUuid = *Core::Uuid::parse(feature);
    record.schemaLayerId = schemaLayer;
    record.generation = 1;
    UserData out;
    out.version = record.udVersion;
    out.bytes = Core::UserDataCodec::encode(record);
    return out;
}

Outline rectangle(double x0, double y0, double x1, double y1) {
    return Outline::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}});
}

Answer<std::int32_t> layer(Host& host, const char* name) {
    Attribute a;
    a.type = AttributeType::Layer;
    a.name = name;
    if (Code c = host.attributes().create(a)) return std::unexpected(c);
    return a.index;
}

// A zone drawn with the add-on wears the official fill of its code, under the name and colour the
// add-on gives it (so the plan shows the colours of the add-on's map); a code without a solid
// official fill (the mixed zone's bands, the plan's outline) keeps a category of the demo's own.
Answer<std::int32_t> category(Host& host, const Zone& z) {
    const auto official = Zonare::UmplereOficiala(z.code, z.name);
    Attribute a;
    a.type = AttributeType::ZoneCategory;
    a.name = official ? official->nume : z.category;
    if (auto known = host.attributes().byName(AttributeType::ZoneCategory, a.name)) return known->index;
    ZoneCategoryData d;
    d.code = official ? official->nume : z.code;
    d.colour = official ? Colour{official->culoare.r / 255.0, official->culoare.g / 255.0, official->culoare.b / 255.0}
                        : z.colour;
    a.body = d;
    if (Code c = host.attributes().create(a)) return std::unexpected(c);
    return a.index;
}

Code add(Host& host, Element e) {
    auto g = host.elements().create(std::move(e));
    return g ? kOk : g.error();
}

}  // namespace

Code fillDemoProject(Host& host) {
    GeoLocation geo = host.project().geoLocation().value_or(GeoLocation{});
    geo.eastings = kEast;
    geo.northings = kNorth;
    geo.crsName = "EPSG:3844";
    geo.mapProjection = "Stereo 70";
    return host.undo().run("demo project", [&]() -> Code {
        // The survey point is locked in a new project; it moves only while unlocked.
        if (Code r = host.project().setSurveyPointLock(false)) return r;
        geo.surveyPointLocked = false;
        if (Code r = host.project().setGeoLocation(geo)) return r;

        auto parcels = layer(host, kParcelLayer);
        if (!parcels) return parcels.error();

        for (const Parcel& p : kParcels) {
            Element fill;
            fill.type = ElementType::Hatch;
            fill.layer = *parcels;
            fill.idText = p.number;
            HatchData h;
            h.outline = rectangle(p.x0, p.y0, p.x1, p.y1);
            fill.body = h;
            if (Code c = add(host, fill)) return c;

            Element label;
            label.type = ElementType::Text;
            label.layer = *parcels;
            TextData t;
            t.anchor = {(p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2};
            t.content = p.number;
            label.body = t;
            if (Code c = add(host, label)) return c;
        }

        // Boundary markers of the large south-east plot, as surveyed: hotspots on a layer of their own.
        auto markers = layer(host, "Borne topografice");
        if (!markers) return markers.error();
        for (const Coord c : {Coord{-5, -60}, Coord{66, -60}, Coord{66, -12}, Coord{-5, -12}}) {
            Element spot;
            spot.type = ElementType::Hotspot;
            spot.layer = *markers;
            spot.body = HotspotData{c, 1};
            if (Code r = add(host, spot)) return r;
        }

        const Zone zoneList[] = {
            {"ZF11", "Locuințe individuale, regim mic de înălțime", "Zonă de locuințe", {0.969, 0.890, 0.290},
             {{-62, 8}, {68, 8}, {68, 54}, {-62, 54}}, "ZFPropusa", "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c01"},
            {"ZF06", "Căi de comunicație rutieră", "Zonă căi de comunicație", {0.298, 0.298, 0.298},
             {{-62, -10}, {68, -10}, {68, 8}, {-62, 8}}, "ZFExistenta", "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c02"},
            {"ZF08", "Zonă mixtă: instituții, servicii și locuințe", "Zonă mixtă", {0.93, 0.6, 0.45},
             {{-62, -62}, {-5, -62}, {-5, -10}, {-62, -10}}, "ZFPropusa", "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c03"},
            {"ZF14", "Spații verzi publice", "Zonă spații verzi", {0.627, 0.729, 0.302},
             {{-5, -62}, {68, -62}, {68, -10}, {-5, -10}}, "ZFPropusa", nullptr},
            {"PUZ", "Limita planului", "Limita planului", {0.9, 0.9, 0.9},
             {{-70, -70}, {76, -70}, {76, 62}, {-70, 62}}, "PlanSpatial", "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c04"},
        };
        std::map<std::string, std::int32_t> layers;
        std::vector<Element> outline, zones;
        for (const Zone& z : zoneList) {
            auto& index = layers[z.layer];
            if (index == 0) {
                auto made = layer(host, (std::string("QV · ") + z.layer).c_str());
                if (!made) return made.error();
                index = *made;
            }
            auto cat = category(host, z);
            if (!cat) return cat.error();
            Element e;
            e.type = ElementType::Zone;
            e.layer = index;
            ZoneData d;
            d.outline = Outline::fromRings({z.ring});
            d.category = *cat;
            d.name = z.name;
            d.number = z.code;
            d.stampPosition = z.ring.front();
            e.body = d;
            if (z.feature) e.userData = identity(z.feature, z.layer);
            (std::string_view(z.layer) == "PlanSpatial" ? outline : zones).push_back(std::move(e));
        }
        // The plan's outline goes in first, so that it lies under the zones it holds.
        for (auto* list : {&outline, &zones})
            for (Element& e : *list)
                if (Code c = add(host, std::move(e))) return c;
        return kOk;
    });
}

}  // namespace QV::Host
