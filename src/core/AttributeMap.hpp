#pragma once
// A feature's attribute values keyed by the deliverable template's column names.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace QV::Core::Model {

// A calendar date as the host and the template hold it; shown and hashed as YYYY-MM-DD.
struct Date {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

// The alternative's index is the value's kind, and stored formats depend on it:
// 0 null, 1 text, 2 integer, 3 real, 4 boolean, 5 date.
using AttributeValue = std::variant<std::monostate, std::string, std::int64_t, double, bool, Date>;

enum class AttributeKind : std::size_t {
    Null = 0,
    Text = 1,
    Integer = 2,
    Real = 3,
    Boolean = 4,
    Date = 5,
};

inline AttributeKind kindOf(const AttributeValue& v) { return static_cast<AttributeKind>(v.index()); }

// Ordered by plain byte comparison of the names (upper-case letters sort before lower-case ones);
// a name occurs at most once.
class AttributeMap {
public:
    using Container = std::map<std::string, AttributeValue, std::less<>>;
    using const_iterator = Container::const_iterator;

    // The value stored under exactly this name (bytes compared, case matters), or null.
    const AttributeValue* find(std::string_view name) const;

    // The exact match when there is one; otherwise the first entry in key order whose name equals
    // `name` with only A-Z folded to a-z (no other letters are folded); otherwise null.
    const AttributeValue* findIgnoringCase(std::string_view name) const;

    // Replaces the value (and its kind) under the name, or adds the entry.
    void set(std::string name, AttributeValue value);

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    friend bool operator==(const AttributeMap&, const AttributeMap&) = default;

private:
    Container entries_;
};

}  // namespace QV::Core::Model
