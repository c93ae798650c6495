#include "addon/regulations/AlegerePachet.hpp"

#include <cctype>
#include <cstdint>

namespace QV::Addon::Svc {

namespace {

bool sameAsciiIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The dotted parts as whole numbers; digits only count, so "2b" reads as 2. Saturates.
std::vector<std::uint64_t> versionParts(std::string_view v) {
    std::vector<std::uint64_t> parts(1, 0);
    for (char c : v) {
        if (c == '.') {
            parts.push_back(0);
        } else if (c >= '0' && c <= '9') {
            auto& p = parts.back();
            p = p > (UINT64_MAX - 9) / 10 ? UINT64_MAX : p * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return parts;
}

// Negative, zero or positive as a is older, equal or newer than b.
int compareVersions(std::string_view a, std::string_view b) {
    const auto pa = versionParts(a), pb = versionParts(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const std::uint64_t x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

std::string bestPackForPlanType(const std::vector<Rules::PackSummary>& packs, std::string_view planType) {
    const Rules::PackSummary* best = nullptr;
    for (const auto& p : packs) {
        if (!p.hasTemplate || !sameAsciiIgnoringCase(p.planType, planType)) continue;
        if (!best) {
            best = &p;
            continue;
        }
        const bool kit = p.validatorLine == "kit", bestKit = best->validatorLine == "kit";
        if (kit != bestKit) {
            if (kit) best = &p;
            continue;
        }
        if (compareVersions(p.templateVersion, best->templateVersion) > 0) best = &p;
    }
    return best ? best->id : std::string();
}

std::string defaultPackId(const std::vector<Rules::PackSummary>& packs) {
    if (std::string best = bestPackForPlanType(packs, "PUZ"); !best.empty()) return best;
    for (const auto& p : packs)
        if (p.hasTemplate) return p.id;
    return {};
}

}  // namespace QV::Addon::Svc
