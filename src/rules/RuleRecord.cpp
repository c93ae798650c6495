#include "rules/RuleRecord.hpp"

namespace QV::Rules {

std::string_view planTypeText(std::int32_t planType) {
    switch (planType) {
        case 0: return "PUG";
        case 1: return "PUZ";
        case 2: return "PUD";
        case 3: return "PATJ";
        default: return "";
    }
}

bool isZipRuleType(std::int32_t tipRegulaId) noexcept {
    return (tipRegulaId >= 1 && tipRegulaId <= 15) || tipRegulaId == 50;
}

}  // namespace QV::Rules
