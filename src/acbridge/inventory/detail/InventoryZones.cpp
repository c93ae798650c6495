// Zones and the highest roof top.
#include <algorithm>
#include <variant>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/TextCut.hpp"
#include "acbridge/inventory/detail/InventoryCommon.hpp"
#include "acbridge/inventory/detail/InventoryMaps.hpp"
#include "acbridge/inventory/detail/MemoPolygon.hpp"
#include "acbridge/inventory/detail/ProjectInventoryImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

// Library parameter type codes of the host.
constexpr std::int16_t kParamString = 12;
constexpr std::int16_t kParamBoolean = 13;
constexpr std::int16_t kParamSeparator = 14;
constexpr std::int16_t kParamTitle = 15;

// Only plain, flag-free parameters with a value, and none of the host's own "AC_" ones.
std::vector<TextPair> stampPairs(const std::vector<Host::LibParam>& params) {
    std::vector<TextPair> out;
    for (const auto& p : params) {
        const bool isArray = p.dim1 > 0 || p.dim2 > 0;
        if (isArray || p.flags != 0) continue;
        const std::string name = CutUtf8Bytes(p.name, 32);
        if (name.starts_with("AC_")) continue;
        std::string value;
        switch (p.type) {
            case kParamBoolean: value = p.number != 0 ? "1" : "0"; break;   // a NaN is not zero
            case kParamString: value = p.text; break;
            case kParamSeparator:
            case kParamTitle: continue;
            default: value = FixedText6(p.number); break;
        }
        if (value.empty()) continue;
        out.push_back({name, std::move(value)});
    }
    return out;
}

}  // namespace

Core::Result<ZonesResult> ProjectInventoryImpl::readZones(bool fullGeometry, bool withStamp, std::int32_t offset,
                                                          std::int32_t limit) {
    auto guids = host_.elements().list(Host::ElementType::Zone);
    if (!guids) return std::unexpected(ErrorFromAcapi(guids.error(), "ProjectInventoryImpl::readZones"));
    ZonesResult result;
    result.total = static_cast<std::int32_t>(guids->size());
    result.offset = offset;
    result.limit = limit;
    const std::int64_t start = std::max<std::int32_t>(offset, 0);
    const std::int64_t end = limit > 0 ? std::min<std::int64_t>(start + limit, result.total) : start;
    auto categories = BuildZoneCategoryMap(host_, result.errors);

    for (std::int64_t i = start; i < end; ++i) {
        const Host::Guid& guid = (*guids)[static_cast<std::size_t>(i)];
        const std::string label = "zone " + GuidText(guid);
        ZoneInfo info;
        bool keep = false;
        RunItem(result.errors, label, "zone", [&] {
            auto element = host_.elements().get(guid);
            if (!element) {
                result.errors.push_back({label, "ACAPI_Element_Get failed"});
                return;
            }
            const auto& zone = std::get<Host::ZoneData>(element->body);
            info.guid = GuidText(guid);
            info.name = zone.name;
            info.number = zone.number;
            info.layerIndex = element->layer;
            info.storyIndex = element->story;
            info.height = zone.height;
            info.qvManaged = HasOwnUserData(host_, guid);

            if (auto c = categories.find(zone.category); c != categories.end()) {
                info.categoryCode = c->second.code;
                info.categoryName = c->second.name;
            } else {
                result.errors.push_back({label, "zone category attribute unavailable"});
            }

            // The stand-in hands the polygon memo over with the element itself.
            auto geometry = MemoCodec::toGeometry(zone.outline);
            if (!geometry) {
                result.errors.push_back({label, "memo polygon decode failed: " + geometry.error().message});
            } else {
                const auto box = geometry->bounds();
                info.minX = box.minX;
                info.minY = box.minY;
                info.maxX = box.maxX;
                info.maxY = box.maxY;
                if (fullGeometry && !geometry->parts().empty())
                    for (const auto& ring : geometry->parts().front()) {
                        std::vector<ZonePoint> points;
                        points.reserve(ring.size());
                        for (const auto& p : ring) points.push_back({p.x, p.y});
                        info.polygon.push_back(std::move(points));
                    }
            }

            auto area = host_.elements().zoneArea(guid);
            if (!area)
                result.errors.push_back({label, "zone quantities unavailable"});
            else
                info.areaM2 = *area;

            if (withStamp) {
                if (zone.params.empty())
                    result.errors.push_back({label, "stamp parameters unavailable"});
                else
                    info.stamp = stampPairs(zone.params);
            }
            keep = true;
        });
        if (keep) result.zones.push_back(std::move(info));
    }
    return result;
}

Core::Result<RoofTopResult> ProjectInventoryImpl::readRoofTop() {
    RoofTopResult result;
    for (auto type : {Host::ElementType::Roof, Host::ElementType::Shell}) {
        auto guids = host_.elements().list(type);
        if (!guids) {
            result.errors.push_back({"roofList", "ACAPI_Element_GetElemList failed"});
            continue;
        }
        for (const auto& guid : *guids) {
            auto box = host_.elements().bounds3D(guid);
            if (!box) {
                result.errors.push_back({"roof " + GuidText(guid), "ACAPI_Element_CalcBounds failed"});
                continue;
            }
            if (!result.found || box->zMax > result.top) result.top = box->zMax;
            result.found = true;
        }
    }
    return result;
}

}  // namespace QV::AcBridge::detail
