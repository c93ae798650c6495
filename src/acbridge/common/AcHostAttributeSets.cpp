#include "acbridge/common/AcHostAttributeSets.hpp"

#include <array>
#include <utility>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/Teamwork.hpp"
#include "acbridge/common/TeamworkAttributeSets.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge {

AcGuid GuidSetBlocabil(Host::Host& host, std::string_view cheie) {
    AcGuid guid;
    guid.bytes = host.teamwork().lockableSet(cheie).bytes;
    return guid;
}

void AdaugaDetinatorii(Host::Host& host, const std::vector<std::int16_t>& conflicte, std::vector<std::string>& nume) {
    for (const std::int16_t user : conflicte) {
        const auto name = host.teamwork().userName(user);
        if (name && !name->empty()) nume.push_back(*name);
    }
}

namespace detail {

namespace {

Host::Guid toHost(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

struct KindToTry {
    const char* tip;
    Host::AttributeType type;
};

// Asked in this order; the first kind the host answers for wins.
constexpr std::array<KindToTry, 12> kKinds{{
    {"BuildingMaterial", Host::AttributeType::BuildingMaterial},
    {"Composite", Host::AttributeType::Composite},
    {"Fill", Host::AttributeType::Fill},
    {"Line", Host::AttributeType::Line},
    {"PenTable", Host::AttributeType::PenTable},
    {"Profile", Host::AttributeType::Profile},
    {"Surface", Host::AttributeType::Surface},
    {"ZoneCategory", Host::AttributeType::ZoneCategory},
    {"MEPSystem", Host::AttributeType::MEPSystem},
    {"OperationProfile", Host::AttributeType::OperationProfile},
    {"Layer", Host::AttributeType::Layer},
    {"LayerCombination", Host::AttributeType::LayerCombination},
}};

}  // namespace

IAcHost::StareSet AcHostImpl::lockableStatus(std::string_view cheie) const {
    StareSet answer;
    answer.cheie = std::string(cheie);
    auto& tw = host_.teamwork();
    if (!tw.isShared()) {
        answer.stare = 5;
        return answer;
    }
    if (!tw.isServerReachable()) {
        answer.stare = 4;
        return answer;
    }
    const AcGuid set = GuidSetBlocabil(host_, cheie);
    if (set.isNil()) return answer;
    std::vector<std::int16_t> conflicts;
    switch (tw.status(toHost(set), &conflicts)) {
        case Host::LockStatus::Free: answer.stare = 0; break;
        case Host::LockStatus::Editable: answer.stare = 1; break;
        case Host::LockStatus::HeldByOthers:
            answer.stare = 2;
            AdaugaDetinatorii(host_, conflicts, answer.cine);
            break;
        case Host::LockStatus::NotAvailable: answer.stare = 4; break;
        default: answer.stare = 6; break;
    }
    return answer;
}

Core::Status AcHostImpl::rezervaSetAtribute(std::string_view cheie, std::vector<std::string>& cine) {
    static constexpr const char* kWhere = "AcHostImpl::rezervaSetAtribute";
    cine.clear();
    auto& tw = host_.teamwork();
    if (!tw.isShared()) return {};  // nothing to lock in a solo project
    if (!tw.isServerReachable())
        return Core::fail(Core::ErrorCode::TeamworkOffline, "Teamwork server unreachable", kWhere);
    const AcGuid set = GuidSetBlocabil(host_, cheie);
    if (set.isNil()) return Core::fail(Core::ErrorCode::NotFound, "unknown lockable set", kWhere);
    std::vector<std::int16_t> conflicts;
    switch (tw.status(toHost(set), &conflicts)) {
        case Host::LockStatus::Editable: return {};
        case Host::LockStatus::HeldByOthers:
            AdaugaDetinatorii(host_, conflicts, cine);
            return Core::fail(Core::ErrorCode::TeamworkLocked, "reserved by someone else", kWhere);
        case Host::LockStatus::NotAvailable:
            return Core::fail(Core::ErrorCode::TeamworkOffline, "Teamwork server unreachable", kWhere);
        case Host::LockStatus::Free: {
            if (!tw.hasReserveRight(toHost(set)))
                return Core::fail(Core::ErrorCode::TeamworkForbidden, "no access right", kWhere);
            conflicts.clear();
            const Host::Code code = tw.reserveSet(toHost(set), &conflicts);
            if (code == Host::kOk) return {};
            AdaugaDetinatorii(host_, conflicts, cine);
            return Core::fail(ErrorFromAcapi(code, kWhere));
        }
        default: return Core::fail(Core::ErrorCode::NotFound, "unknown lockable set", kWhere);
    }
}

Core::Status AcHostImpl::elibereazaSeturiAtribute(const std::vector<std::string>& chei,
                                                  std::vector<std::string>& nereusite) {
    static constexpr const char* kWhere = "AcHostImpl::elibereazaSeturiAtribute";
    nereusite.clear();
    auto& tw = host_.teamwork();
    if (chei.empty() || !tw.isShared()) return {};
    if (!tw.isServerReachable()) {
        nereusite = chei;
        return Core::fail(Core::ErrorCode::TeamworkOffline, "Teamwork server unreachable", kWhere);
    }
    // Colleagues must get what was changed under the reservation before the sets are free again.
    (void)TeamworkSend(host_);
    Host::Code lastFailure = Host::kOk;
    for (const auto& cheie : chei) {
        const AcGuid set = GuidSetBlocabil(host_, cheie);
        const Host::Code code = set.isNil() ? Host::kErrBadName : tw.releaseSet(toHost(set));
        if (code != Host::kOk) {
            nereusite.push_back(cheie);
            lastFailure = code;
        }
    }
    if (nereusite.empty()) return {};
    return Core::fail(ErrorFromAcapi(lastFailure, kWhere));
}

IAcHost::AtributGasit AcHostImpl::attributeByGuid(std::string_view guid) const {
    AtributGasit answer;
    const std::string normalised = Teamwork::GuidNormalizat(guid);
    if (normalised.empty()) return answer;
    const auto parsed = Host::Guid::parse("{" + normalised + "}");
    if (!parsed || parsed->isNil()) return answer;
    for (const auto& kind : kKinds) {
        const auto attribute = host_.attributes().byGuid(kind.type, *parsed);
        if (!attribute) continue;
        answer.gasit = true;
        answer.tip = kind.tip;
        // The stand-in keeps one name per attribute, already UTF-8: there is no separate short
        // header name to fall back on.
        answer.nume = attribute->name;
        break;
    }
    return answer;
}

}  // namespace detail

}  // namespace QV::AcBridge
