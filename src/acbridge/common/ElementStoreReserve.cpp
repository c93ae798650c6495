// Teamwork reservation of model elements, and the one store operation that moves every 3D element.

#include <array>
#include <map>
#include <utility>

#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/Teamwork.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail {

namespace {

using Core::ErrorCode;
using Host::ElementType;

constexpr std::array kElevatedTypes{ElementType::Wall,  ElementType::Column, ElementType::Beam,   ElementType::Object,
                                    ElementType::Lamp,  ElementType::Slab,   ElementType::Roof,   ElementType::Mesh,
                                    ElementType::Shell, ElementType::Morph,  ElementType::CurtainWall,
                                    ElementType::Stair, ElementType::Railing};

// The elements that still need reserving: those that exist and that this user does not hold.
std::vector<Host::Guid> toRequest(Host::Host& host, const std::vector<AcGuid>& guids) {
    auto& tw = host.teamwork();
    const std::int16_t me = tw.currentUser();
    std::vector<Host::Guid> request;
    request.reserve(guids.size());
    for (const auto& g : guids) {
        const Host::Guid h = toHostGuid(g);
        if (!host.elements().get(h)) continue;
        if (me != 0 && tw.ownerOf(h) == me) continue;
        request.push_back(h);
    }
    return request;
}

std::string holderName(Host::Host& host, std::int16_t id) {
    if (id == 0) return {};
    auto name = host.teamwork().userName(id);
    return name ? std::move(*name) : std::string();
}

// What reserveForEdit reserved, so that a caller that fails afterwards can give exactly that back.
Core::Result<std::vector<Host::Guid>> reserveAllOrNothing(Host::Host& host, const std::vector<AcGuid>& guids,
                                                          const char* where) {
    auto& tw = host.teamwork();
    if (guids.empty() || !tw.isShared()) return std::vector<Host::Guid>{};
    auto request = toRequest(host, guids);
    if (request.empty()) return request;
    if (!tw.isServerReachable())
        return Core::fail(ErrorCode::TeamworkOffline, "reserving elements needs the Teamwork server", where);
    std::map<Host::Guid, std::int16_t> conflicts;
    const Host::Code code = tw.reserveElements(request, &conflicts);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, where));
    if (conflicts.empty()) return request;

    std::vector<Host::Guid> reserved;
    std::int16_t holder = 0;
    for (const auto& g : request) {
        const auto it = conflicts.find(g);
        if (it == conflicts.end())
            reserved.push_back(g);
        else if (holder == 0)
            holder = it->second;
    }
    if (!reserved.empty()) (void)tw.releaseElements(reserved);
    return Core::fail(ErrorCode::TeamworkLocked, "element reserved by someone else (Teamwork)", where, std::nullopt,
                      holderName(host, holder));
}

}  // namespace

Core::Status ElementStoreImpl::reserveForEdit(const std::vector<AcGuid>& guids) {
    auto reserved = reserveAllOrNothing(host_, guids, "ElementStoreImpl::reserveForEdit");
    if (!reserved) return std::unexpected(std::move(reserved.error()));
    return {};
}

Core::Result<ReserveReport> ElementStoreImpl::reserveEach(const std::vector<AcGuid>& guids) {
    ReserveReport report;
    auto& tw = host_.teamwork();
    if (guids.empty() || !tw.isShared()) return report;
    if (!tw.isServerReachable()) {
        report.offline = true;
        return report;
    }
    const auto request = toRequest(host_, guids);
    if (request.empty()) return report;
    std::map<Host::Guid, std::int16_t> conflicts;
    const Host::Code code = tw.reserveElements(request, &conflicts);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "ElementStoreImpl::reserveEach"));
    for (const auto& g : request) {
        const auto it = conflicts.find(g);
        if (it == conflicts.end())
            report.reserved.push_back(fromHostGuid(g));
        else
            report.held.push_back({fromHostGuid(g), holderName(host_, it->second)});
    }
    return report;
}

Core::Status ElementStoreImpl::releaseReserved(const std::vector<AcGuid>& guids) {
    auto& tw = host_.teamwork();
    if (guids.empty() || !tw.isShared()) return {};
    (void)TeamworkSend(host_);  // sends only while the server is reachable
    std::vector<Host::Guid> release;
    release.reserve(guids.size());
    for (const auto& g : guids) release.push_back(toHostGuid(g));
    const Host::Code code = tw.releaseElements(release);
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "ElementStoreImpl::releaseReserved"));
    return {};
}

Core::Status ElementStoreImpl::elevateAll(double dz) {
    std::vector<Host::Guid> all;
    for (const ElementType type : kElevatedTypes) {
        auto listed = host_.elements().list(type);
        if (!listed) continue;
        all.insert(all.end(), listed->begin(), listed->end());
    }
    if (all.empty()) return {};

    // In a shared project every element moved must be this user's: reserve them all first, so
    // that elements held by a colleague or an unreachable server refuse the move before anything
    // (the selection included) is touched. What this reserved stays with the user, as an element
    // the user moved by hand would; only a failed move hands it back.
    std::vector<AcGuid> guids;
    guids.reserve(all.size());
    for (const auto& g : all) guids.push_back(fromHostGuid(g));
    auto reserved = reserveAllOrNothing(host_, guids, "ElementStoreImpl::elevateAll/Reserve");
    if (!reserved) return std::unexpected(std::move(reserved.error()));
    const auto handBack = [&] {
        if (!reserved->empty()) (void)host_.teamwork().releaseElements(*reserved);
    };

    auto& selection = host_.selection();
    (void)selection.clear();
    if (const Host::Code code = selection.add(all); code != Host::kOk) {
        handBack();
        return Core::fail(ErrorFromAcapi(code, "ElementStoreImpl::elevateAll/Select"));
    }
    const auto selected = selection.get();
    if (!selected) {
        (void)selection.clear();
        handBack();
        return Core::fail(ErrorFromAcapi(selected.error(), "ElementStoreImpl::elevateAll/Get"));
    }
    const auto moved = host_.elements().elevate(*selected, dz);
    (void)selection.clear();
    if (!moved) {
        handBack();
        return Core::fail(ErrorFromAcapi(moved.error(), "ElementStoreImpl::elevateAll/Edit"));
    }
    return {};
}

}  // namespace QV::AcBridge::detail
