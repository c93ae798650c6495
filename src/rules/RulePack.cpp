#include "rules/RulePack.hpp"

#include "store/SchemaModel.hpp"

namespace QV::Rules {

RulePack::RulePack() = default;
RulePack::~RulePack() = default;

const std::string& RulePack::fileText(std::string_view name) const {
    static const std::string empty;
    const auto it = fileTexts_.find(name);
    return it == fileTexts_.end() ? empty : it->second;
}

}  // namespace QV::Rules
