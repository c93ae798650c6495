#include "acbridge/common/ElementStoreImpl.hpp"

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/StraturiDeContext.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "acbridge/common/TextCut.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

Core::Result<std::int32_t> StratDupaNume(Host::Host& host, std::string_view name, std::string_view context) {
    Host::Attribute layer;
    layer.type = Host::AttributeType::Layer;
    layer.name = std::string(name);
    layer.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
    const Host::Code code = host.attributes().create(layer);
    if (code == Host::kOk || code == Host::kErrNameUsed) return layer.index;
    return Core::fail(ErrorFromAcapi(code, context));
}

std::optional<std::int32_t> AtributDupaNume(Host::Host& host, std::int16_t type, std::string_view name) {
    const auto listed = host.attributes().list(static_cast<Host::AttributeType>(type));
    if (!listed) return std::nullopt;
    for (const auto& a : *listed)
        if (a.name == name) return a.index;
    return std::nullopt;
}

bool EsteAtributOficial(Host::Host& host, std::int16_t type, std::int32_t index) {
    static constexpr std::string_view kPrefixOficial = "QV 1022 \xC2\xB7 ";
    const auto a = host.attributes().get(static_cast<Host::AttributeType>(type), index);
    return a && a->name.starts_with(kPrefixOficial);
}

std::optional<std::int32_t> CategoriaImplicitaAZonei(Host::Host& host) {
    const auto defaults = host.elements().defaults(Host::ElementType::Zone);
    if (!defaults) return std::nullopt;
    const auto* zone = std::get_if<Host::ZoneData>(&defaults->body);
    if (zone && host.attributes().get(Host::AttributeType::ZoneCategory, zone->category)) return zone->category;
    const auto count = host.attributes().count(Host::AttributeType::ZoneCategory);
    if (!count) return std::nullopt;
    for (std::int32_t i = 1; i <= *count + 32; ++i)
        if (host.attributes().get(Host::AttributeType::ZoneCategory, i)) return i;
    return std::nullopt;
}

namespace detail {

ElementStoreImpl::ElementStoreImpl(Host::Host& host) : host_(host) {}

Core::Result<std::int32_t> ElementStoreImpl::cachedLayer(std::unordered_map<std::string, std::int32_t>& cache,
                                                         std::string_view suffix, const std::string& fullName,
                                                         std::string_view context, bool contextLayer) {
    const std::string key(suffix);
    if (auto it = cache.find(key); it != cache.end()) {
        const auto layer = host_.attributes().get(Host::AttributeType::Layer, it->second);
        if (layer && layer->name == fullName) {
            if (contextLayer) StraturiDeContext::marcheaza(it->second);
            return it->second;
        }
        cache.erase(it);
    }
    auto index = StratDupaNume(host_, fullName, context);
    if (!index) return index;
    if (contextLayer)
        StraturiDeContext::marcheaza(*index);
    else
        StraturiDeContext::demarcheaza(*index);
    cache[key] = *index;
    return index;
}

Core::Result<std::int32_t> ElementStoreImpl::EnsureQvLayer(std::string_view suffix) {
    return cachedLayer(ownLayers_, suffix, NumeStratPropriu(suffix), "EnsureQvLayer", false);
}

Core::Result<std::int32_t> ElementStoreImpl::resolveContextLayer(std::string_view schemaLayer) {
    return cachedLayer(contextLayers_, schemaLayer, NumeStratContext(schemaLayer), "resolveContextLayer", true);
}

Core::Result<std::int32_t> ElementStoreImpl::EnsureZoneCategoryByName(std::string_view name, std::optional<Rgb> colour) {
    auto listed = host_.attributes().list(Host::AttributeType::ZoneCategory);
    if (!listed) return Core::fail(ErrorFromAcapi(listed.error(), "EnsureZoneCategoryByName/Enumerate"));
    if (listed->empty())
        return Core::fail(Core::ErrorCode::HostApi, "project has no zone categories to derive from",
                          "EnsureZoneCategoryByName");
    for (const auto& category : *listed)
        if (category.name == name) return category.index;

    auto donor = host_.attributes().get(Host::AttributeType::ZoneCategory, listed->front().index);
    if (!donor) return Core::fail(ErrorFromAcapi(donor.error(), "EnsureZoneCategoryByName/Get(donor)"));
    Host::Attribute clone = *donor;
    clone.index = 0;
    clone.guid = {};
    clone.builtIn = false;
    clone.name = std::string(name);
    if (auto* data = std::get_if<Host::ZoneCategoryData>(&clone.body)) {
        data->code = CutUtf16Units(name, 256);
        if (colour) data->colour = {colour->r / 255.0, colour->g / 255.0, colour->b / 255.0};
    }
    const Host::Code code = host_.attributes().create(clone);
    if (code != Host::kOk && code != Host::kErrNameUsed)
        return Core::fail(ErrorFromAcapi(code, "EnsureZoneCategoryByName/Create(clone)"));

    listed = host_.attributes().list(Host::AttributeType::ZoneCategory);
    if (listed)
        for (const auto& category : *listed)
            if (category.name == name) return category.index;
    return Core::fail(Core::ErrorCode::HostApi, "zone category clone reported success but the category is not enumerable",
                      "EnsureZoneCategoryByName/Reresolve");
}

Core::Result<std::int32_t> ElementStoreImpl::EnsureSurfaceNamed(const SurfaceSpec& surface) {
    Host::SurfaceData data;
    data.materialType = 0;
    data.ambient = 80;
    data.diffuse = 60;
    data.specular = data.transparency = data.shine = data.emission = 0;
    data.colour = {surface.colour.r / 255.0, surface.colour.g / 255.0, surface.colour.b / 255.0};
    Host::Attribute attribute;
    attribute.type = Host::AttributeType::Surface;
    attribute.name = surface.name;
    attribute.body = data;
    const Host::Code code = host_.attributes().create(attribute);
    if (code == Host::kOk) return attribute.index;
    if (code != Host::kErrNameUsed) return Core::fail(ErrorFromAcapi(code, "EnsureSurfaceNamed"));
    auto existing = host_.attributes().byName(Host::AttributeType::Surface, surface.name);
    if (!existing) return Core::fail(ErrorFromAcapi(existing.error(), "EnsureSurfaceNamed/get"));
    existing->body = data;
    (void)host_.attributes().modify(*existing);
    return existing->index;
}

std::int16_t ElementStoreImpl::penForColour(Rgb colour) {
    const std::uint32_t key = (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | colour.b;
    if (auto it = pens_.find(key); it != pens_.end()) return it->second;
    const auto table = host_.attributes().get(Host::AttributeType::PenTable, host_.project().settings().currentPenTable);
    if (!table) return 0;
    const auto* data = std::get_if<Host::PenTableData>(&table->body);
    if (!data) return 0;
    const double e = colour.r / 255.0, f = colour.g / 255.0, g = colour.b / 255.0;
    const bool grey = EsteGri(e, f, g);
    double best = 4, bestGrey = 4;
    std::int16_t nearest = 0, nearestGrey = 0;
    for (std::size_t i = 0; i < data->pens.size(); ++i) {
        const auto& c = data->pens[i].colour;
        const double d = (c.r - e) * (c.r - e) + (c.g - f) * (c.g - f) + (c.b - g) * (c.b - g);
        const auto pen = static_cast<std::int16_t>(i + 1);
        if (d < best) {
            best = d;
            nearest = pen;
        }
        if (grey && EsteGri(c.r, c.g, c.b) && d < bestGrey) {
            bestGrey = d;
            nearestGrey = pen;
        }
    }
    const std::int16_t answer = nearestGrey > 0 ? nearestGrey : nearest;
    if (answer > 0) pens_[key] = answer;
    return answer;
}

bool ElementStoreImpl::hasKind(bool fill, std::int32_t index, std::int32_t kind) const {
    const auto a = host_.attributes().get(fill ? Host::AttributeType::Fill : Host::AttributeType::Line, index);
    if (!a) return false;
    if (fill) {
        const auto* d = std::get_if<Host::FillData>(&a->body);
        return d && d->kind == kind;
    }
    const auto* d = std::get_if<Host::LineTypeData>(&a->body);
    return d && d->kind == kind;
}

std::optional<std::int32_t> ElementStoreImpl::lookUpOnce(OneTimeLookup& lookup, bool fill, std::int32_t kind) {
    if (lookup.lookedUp && !lookup.found) return std::nullopt;
    if (lookup.lookedUp && hasKind(fill, lookup.index, kind)) return lookup.index;
    lookup.lookedUp = true;
    lookup.found = false;
    const auto count = host_.attributes().count(fill ? Host::AttributeType::Fill : Host::AttributeType::Line);
    if (!count) return std::nullopt;
    for (std::int32_t i = 1; i <= *count + 32; ++i) {
        if (hasKind(fill, i, kind)) {
            lookup.index = i;
            lookup.found = true;
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> ElementStoreImpl::solidFillIndex() { return lookUpOnce(solidFill_, true, 2); }
std::optional<std::int32_t> ElementStoreImpl::emptyFillIndex() { return lookUpOnce(emptyFill_, true, 3); }
std::optional<std::int32_t> ElementStoreImpl::dashedLineIndex() { return lookUpOnce(dashedLine_, false, 1); }

std::optional<std::int32_t> ElementStoreImpl::solidLineIndex() {
    if (solidLineFound_ && hasKind(false, solidLine_, 0)) return solidLine_;
    solidLineFound_ = false;
    const auto count = host_.attributes().count(Host::AttributeType::Line);
    if (!count) return std::nullopt;
    for (std::int32_t i = 1; i <= *count + 32; ++i) {
        if (hasKind(false, i, 0)) {
            solidLine_ = i;
            solidLineFound_ = true;
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace detail
}  // namespace QV::AcBridge
