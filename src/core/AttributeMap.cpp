#include "core/AttributeMap.hpp"

namespace QV::Core::Model {

namespace {

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

}  // namespace

const AttributeValue* AttributeMap::find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

const AttributeValue* AttributeMap::findIgnoringCase(std::string_view name) const {
    if (const AttributeValue* exact = find(name)) return exact;
    for (const auto& [key, value] : entries_)
        if (equalsIgnoringAsciiCase(key, name)) return &value;
    return nullptr;
}

void AttributeMap::set(std::string name, AttributeValue value) {
    entries_.insert_or_assign(std::move(name), std::move(value));
}

}  // namespace QV::Core::Model
