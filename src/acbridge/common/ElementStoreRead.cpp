#include "acbridge/common/ElementStoreRead.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <unordered_set>
#include <utility>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/MemoConversion.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

namespace {

using Host::ElementType;

// Every layer of the family, as index → name without the prefix. The host's list is used rather
// than indices 1 … count: indices keep their gaps after a deletion, so a count would miss the
// layers numbered above it.
std::map<std::int32_t, std::string> layersWithPrefix(Host::Host& host, std::string_view prefix) {
    std::map<std::int32_t, std::string> kept;
    const auto layers = host.attributes().list(Host::AttributeType::Layer);
    if (!layers) return kept;
    for (const auto& layer : *layers)
        if (layer.name.starts_with(prefix)) kept.emplace(layer.index, layer.name.substr(prefix.size()));
    return kept;
}

}  // namespace

std::vector<AcGuid> ElementeDePeStraturi(Host::Host& host, std::string_view prefix, std::span<const ElementType> types) {
    std::vector<Host::Guid> gathered;
    for (const ElementType type : types) {
        auto listed = host.elements().list(type);
        if (!listed) continue;
        gathered.insert(gathered.end(), listed->begin(), listed->end());
    }
    const auto layers = layersWithPrefix(host, prefix);
    std::vector<AcGuid> out;
    if (layers.empty()) return out;
    for (const auto& guid : gathered) {
        const auto element = host.elements().get(guid);
        if (element && layers.contains(element->layer)) out.push_back(detail::fromHostGuid(guid));
    }
    return out;
}

namespace detail {

namespace {

using Core::ErrorCode;
using Core::Geom::Geometry;
using Host::ElementType;

constexpr std::array kOwnTypes{ElementType::Zone, ElementType::PolyLine, ElementType::Line, ElementType::Object};
constexpr std::array kOwnShapeTypes{ElementType::Zone, ElementType::PolyLine, ElementType::Line};
constexpr std::array kContextTypes{ElementType::Hatch,    ElementType::Zone,   ElementType::PolyLine,
                                   ElementType::Line,     ElementType::Object, ElementType::Text};
constexpr std::array kCandidateTypes{ElementType::Wall,  ElementType::Line, ElementType::PolyLine,
                                     ElementType::Hatch, ElementType::Slab, ElementType::Zone};

std::vector<Host::Guid> toHost(const std::vector<AcGuid>& guids) {
    std::vector<Host::Guid> out;
    out.reserve(guids.size());
    for (const auto& g : guids) out.push_back(toHostGuid(g));
    return out;
}

}  // namespace

std::vector<AcGuid> ElementStoreImpl::ownElements() {
    return ElementeDePeStraturi(host_, kPrefixStratPropriu, kOwnTypes);
}

std::vector<AcGuid> ElementStoreImpl::ownShapes() {
    return ElementeDePeStraturi(host_, kPrefixStratPropriu, kOwnShapeTypes);
}

std::vector<AcGuid> ElementStoreImpl::contextElements() {
    return ElementeDePeStraturi(host_, kPrefixStratContext, kContextTypes);
}

std::vector<AcGuid> ElementStoreImpl::shapeCandidates() {
    const Host::ListFilter filter{.onVisibleLayer = true, .onCurrentStory = true};
    std::vector<AcGuid> out;
    for (const ElementType type : kCandidateTypes) {
        auto listed = host_.elements().list(type, filter);
        if (!listed) continue;
        for (const auto& g : *listed) out.push_back(fromHostGuid(g));
    }
    return out;
}

Core::Result<ElementRecord> ElementStoreImpl::read(const AcGuid& guid) {
    const auto element = host_.elements().get(toHostGuid(guid));
    if (!element) {
        // Only the host's "no such element" says the element is gone; any other refusal (a busy
        // host, a locked or reserved element) is a read that may succeed later.
        if (element.error() == Host::kErrNoSuchElement)
            return Core::fail(Core::Error(ErrorCode::NotFound, "no such element", "ElementStoreImpl::read/Get",
                                          element.error()));
        return Core::fail(ErrorFromAcapi(element.error(), "ElementStoreImpl::read/Get"));
    }

    ElementRecord record;
    record.guid = guid;
    record.geometry = Geometry(Core::Geom::Kind::Polygon, {});
    const bool isZone = element->type == ElementType::Zone;
    const auto& body = element->body;
    const auto outlineGeometry = [&](const Host::Outline& outline, bool line) -> Core::Status {
        auto g = line ? AcBridge::MemoCodec::toLineString(outline) : AcBridge::MemoCodec::toGeometry(outline);
        if (!g) return std::unexpected(std::move(g.error()));
        record.geometry = std::move(*g);
        return {};
    };
    Core::Status converted;
    if (const auto* o = std::get_if<Host::ObjectData>(&body); o && element->type == ElementType::Object) {
        record.geometry = Geometry::fromPoint({o->position.x, o->position.y});
    } else if (const auto* t = std::get_if<Host::TextData>(&body); t && element->type == ElementType::Text) {
        record.geometry = Geometry::fromPoint({t->anchor.x, t->anchor.y});
    } else if (const auto* l = std::get_if<Host::LineData>(&body); l && element->type == ElementType::Line) {
        record.geometry = Geometry::fromLine({{l->begin.x, l->begin.y}, {l->end.x, l->end.y}});
    } else if (const auto* z = std::get_if<Host::ZoneData>(&body); z && isZone) {
        converted = outlineGeometry(z->outline, false);
        record.attributes.set("zone:roomNoStr", z->number);
        record.attributes.set("zone:roomName", z->name);
    } else if (const auto* h = std::get_if<Host::HatchData>(&body); h && element->type == ElementType::Hatch) {
        converted = outlineGeometry(h->outline, false);
        // The add-on draws fills only as imported context.
        record.context = true;
    } else if (const auto* p = std::get_if<Host::PolylineData>(&body); p && element->type == ElementType::PolyLine) {
        converted = outlineGeometry(p->outline, true);
    } else {
        return Core::fail(ErrorCode::Invalid, "element is not a Quorvia Zone/Line/Polyline/Object/Text/context Fill",
                          "ElementStoreImpl::read");
    }
    if (!converted) return std::unexpected(std::move(converted.error()));

    if (const auto layer = host_.attributes().get(Host::AttributeType::Layer, element->layer)) {
        if (EsteStratDeContext(layer->name)) {
            record.context = true;
            if (isZone) record.contextZone = true;
        }
        record.layer = NumeStratFaraPrefix(layer->name);
    }

    auto identity = userData(guid);
    if (!identity) {
        if (identity.error().code != ErrorCode::NotFound) return std::unexpected(std::move(identity.error()));
        return record;
    }
    // What the add-on stored wins over the element's live values.
    for (const auto& [name, value] : identity->attributes) record.attributes.set(name, value);
    record.userData = std::move(*identity);
    return record;
}

bool ElementStoreImpl::exists(const AcGuid& guid) {
    const auto element = host_.elements().get(toHostGuid(guid));
    return element && element->type != ElementType::None;
}

Core::Result<Core::UserData> ElementStoreImpl::userData(const AcGuid& guid) {
    constexpr const char* kWhere = "ElementStoreImpl::userData";
    const auto stored = host_.elements().userData(toHostGuid(guid));
    if (!stored) {
        if (stored.error() == Host::kErrNoUserData)
            return Core::fail(ErrorCode::NotFound, "element carries no Quorvia identity", kWhere);
        return Core::fail(ErrorFromAcapi(stored.error(), "ElementStoreImpl::userData/Get"));
    }
    if (stored->bytes.empty()) return Core::fail(ErrorCode::NotFound, "empty UserData handle", kWhere);
    return Core::UserDataCodec::decode(stored->bytes);
}

Core::Status ElementStoreImpl::setUserData(const AcGuid& guid, const Core::UserData& record) {
    Host::UserData data;
    data.version = record.udVersion;
    data.platform = 0x5757;
    data.flags = 0;
    // The encoder throws for attribute text that is not UTF-8. Let it escape and a create that
    // takes its element back when the identity cannot be written would leave the element behind.
    try {
        data.bytes = Core::UserDataCodec::encode(record);
    } catch (const std::exception& e) {
        return Core::fail(ErrorCode::Invalid, std::string("user data cannot be encoded: ") + e.what(),
                          "ElementStoreImpl::setUserData");
    }
    const Host::Code code = host_.elements().setUserData(toHostGuid(guid), std::move(data));
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "ElementStoreImpl::setUserData/Set"));
    return {};
}

Core::Status ElementStoreImpl::remove(const std::vector<AcGuid>& guids) {
    const auto hostGuids = toHost(guids);
    const Host::Code code = host_.elements().remove(hostGuids);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "ElementStoreImpl::remove"));
    return {};
}

Core::Status ElementStoreImpl::linkParts(const std::vector<AcGuid>& guids) {
    constexpr const char* kWhere = "ElementStoreImpl::linkParts";
    if (guids.size() < 2) return Core::fail(ErrorCode::Invalid, "linkParts needs at least two parts", kWhere);
    const Host::Guid first = toHostGuid(guids.front());
    for (std::size_t i = 1; i < guids.size(); ++i) {
        const Host::Code code = host_.elements().link(first, toHostGuid(guids[i]));
        if (code != Host::kOk && code != Host::kErrLinkExists) return Core::fail(ErrorFromAcapi(code, kWhere));
    }
    return {};
}

Core::Status ElementStoreImpl::groupElements(const std::vector<AcGuid>& guids) {
    if (guids.size() < 2) return {};
    const auto members = toHost(guids);
    const auto group = host_.selection().createGroup(members);
    if (!group) return Core::fail(ErrorFromAcapi(group.error(), "ElementStoreImpl::groupElements"));
    return {};
}

Core::Result<std::vector<ZonaSiCategoria>> ElementStoreImpl::zoneleSiCategoriile() {
    std::vector<ZonaSiCategoria> out;
    const auto layers = layersWithPrefix(host_, kPrefixStratPropriu);
    if (layers.empty()) return out;

    std::map<std::int32_t, std::string> categories;
    if (const auto listed = host_.attributes().list(Host::AttributeType::ZoneCategory))
        for (const auto& c : *listed) categories.emplace(c.index, c.name);

    const auto zones = host_.elements().list(ElementType::Zone);
    if (!zones) return Core::fail(ErrorFromAcapi(zones.error(), "ElementStoreImpl::zoneleSiCategoriile/GetElemList"));
    for (const auto& g : *zones) {
        const auto element = host_.elements().get(g);
        if (!element) continue;
        const auto layer = layers.find(element->layer);
        if (layer == layers.end()) continue;
        const auto* zone = std::get_if<Host::ZoneData>(&element->body);
        if (!zone) continue;
        const auto category = categories.find(zone->category);
        out.push_back({fromHostGuid(g), layer->second, zone->number,
                       category == categories.end() ? std::string() : category->second});
    }
    return out;
}

}  // namespace detail
}  // namespace QV::AcBridge
