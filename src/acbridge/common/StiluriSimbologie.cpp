#include "acbridge/common/StiluriSimbologie.hpp"

#include <string>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "api/Host.hpp"
#include "core/Log.hpp"
#include "zoning/HasuriSiLinii.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::string_view kLogCategory = "acbridge.elementstore";
constexpr double kDegrees = 0.017453292519943295;

// The cached index when it still names an attribute of that name; a stale entry is dropped.
std::optional<std::int32_t> cached(Host::Host& host, Host::AttributeType type,
                                   std::unordered_map<std::string, std::int32_t>& cache, const std::string& name) {
    const auto it = cache.find(name);
    if (it == cache.end()) return std::nullopt;
    const auto attribute = host.attributes().get(type, it->second);
    if (attribute && attribute->name == name) return it->second;
    cache.erase(it);
    return std::nullopt;
}

// After a create (or a name already taken): the index by name, cached.
std::optional<std::int32_t> foundAgain(Host::Host& host, Host::AttributeType type,
                                       std::unordered_map<std::string, std::int32_t>& cache, const std::string& name) {
    const auto index = AtributDupaNume(host, static_cast<std::int16_t>(type), name);
    if (index) cache[name] = *index;
    return index;
}

Host::Attribute lineTypeAttribute(const Simbologie::TipLinie& def) {
    Host::LineTypeData data;
    data.headerFlags = 1;
    data.scale = 1.0;
    data.period = def.perioada;
    data.height = def.inaltime;
    data.kind = def.fel;
    if (def.fel == 1) {
        for (const auto& dash : def.liniute) {
            Host::LineItem item;
            item.dash = dash.lungime;
            item.gap = dash.pauza;
            data.items.push_back(item);
        }
    } else {
        for (const auto& segment : def.segmente) {
            Host::LineItem item;
            item.kind = 7;
            item.begin = {segment.x1, segment.y1};
            item.end = {segment.x2, segment.y2};
            data.items.push_back(item);
        }
    }
    Host::Attribute attribute;
    attribute.type = Host::AttributeType::Line;
    attribute.name = def.nume;
    attribute.body = std::move(data);
    return attribute;
}

Host::Attribute fillAttribute(const Simbologie::Hasura& def) {
    Host::FillData data;
    data.kind = 0;
    data.headerFlags = 12;
    data.bitmap = def.model;
    data.spacingX = 0.001;
    data.spacingY = 0.001;
    data.angle = 0;
    data.lines.reserve(def.linii.size());
    data.parts.reserve(2 * def.linii.size());
    for (std::size_t i = 0; i < def.linii.size(); ++i) {
        const auto& line = def.linii[i];
        Host::HatchLine item;
        item.spacing = line.pas;
        item.direction = line.unghi * kDegrees;
        item.partCount = 2;
        item.firstPart = static_cast<std::int32_t>(2 * i);
        data.lines.push_back(item);
        // A continuous line (nothing drawn given) is drawn over one full spacing.
        data.parts.push_back(line.plin > 0 ? line.plin : line.pas);
        data.parts.push_back(line.gol);
    }
    Host::Attribute attribute;
    attribute.type = Host::AttributeType::Fill;
    attribute.name = def.nume;
    attribute.body = std::move(data);
    return attribute;
}

}  // namespace

std::optional<std::int32_t> PuneTipulDeLinie(detail::ElementStoreImpl& store, std::string_view style) {
    return store.lineTypeForStyle(style);
}

std::optional<std::int32_t> PuneHasuraZonei(detail::ElementStoreImpl& store, std::string_view style) {
    return store.hatchForStyle(style);
}

namespace detail {

std::optional<std::int32_t> ElementStoreImpl::lineTypeForStyle(std::string_view style) {
    const auto def = Simbologie::TipLinieDinStil(style);
    if (!def) return std::nullopt;
    if (def->fel == 0) return solidLineIndex();
    if (auto hit = cached(host_, Host::AttributeType::Line, lineTypes_, def->nume)) return hit;
    if (auto found = foundAgain(host_, Host::AttributeType::Line, lineTypes_, def->nume)) return found;

    Host::Attribute attribute = lineTypeAttribute(*def);
    const Host::Code code = host_.attributes().create(attribute);
    if (code != Host::kOk && code != Host::kErrNameUsed) {
        Log::warn(kLogCategory, "tipul de linie " + std::string(style) + " nu s-a putut crea (" + std::to_string(code) +
                                    "); linia ramane pe tipul uneltei");
        return std::nullopt;
    }
    return foundAgain(host_, Host::AttributeType::Line, lineTypes_, def->nume);
}

std::optional<std::int32_t> ElementStoreImpl::hatchForStyle(std::string_view style) {
    const auto def = Simbologie::HasuraDinStil(style);
    if (!def) return std::nullopt;
    if (auto hit = cached(host_, Host::AttributeType::Fill, fills_, def->nume)) return hit;
    if (auto found = foundAgain(host_, Host::AttributeType::Fill, fills_, def->nume)) return found;

    Host::Attribute attribute = fillAttribute(*def);
    const Host::Code code = host_.attributes().create(attribute);
    if (code != Host::kOk && code != Host::kErrNameUsed) {
        Log::warn(kLogCategory, "hasura " + std::string(style) + " nu s-a putut crea (" + std::to_string(code) +
                                    "); zona ramane cum era");
        return std::nullopt;
    }
    return foundAgain(host_, Host::AttributeType::Fill, fills_, def->nume);
}

}  // namespace detail
}  // namespace QV::AcBridge
