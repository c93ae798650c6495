#pragma once
// The rule pack to pin on a project that has none, chosen among the installed packs.

#include <string>
#include <string_view>
#include <vector>

#include "rules/PackResolver.hpp"

namespace QV::Addon::Svc {

// Among the packs holding a template whose plan type equals `planType` (ASCII case ignored): a
// pack of the validator line "kit" before one of another line, then the greater template
// version (dotted whole numbers compared part by part, non-digits inside a part skipped, a
// missing part counting as 0); the earlier pack stays on a tie. Empty when none qualifies.
std::string bestPackForPlanType(const std::vector<Rules::PackSummary>& packs, std::string_view planType);

// The best "PUZ" pack; else the first pack holding a template; else an empty text.
std::string defaultPackId(const std::vector<Rules::PackSummary>& packs);

}  // namespace QV::Addon::Svc
