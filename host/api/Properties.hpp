#pragma once
// Property groups, definitions and the values elements carry; classification systems, items and
// the items of elements. A definition is available on an element when one of the element's
// classification items is in its availability list.

#include <optional>
#include <string>
#include <vector>

#include "api/Codes.hpp"
#include "api/ProjectTypes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

struct PropertyReading {
    PropertyDefinition definition;
    PropertyValue value;
    bool isDefault = true;   // the element has no value of its own: the definition's default
};

// One definition's value on an element as a batch read answers it.
enum class PropertyStatus : std::uint8_t { NotAvailable = 0, HasValue = 1 };

struct PropertyEvaluation {
    PropertyDefinition definition;
    PropertyStatus status = PropertyStatus::NotAvailable;
    PropertyValue value;                // as value() answers it; empty when not available
    bool isDefault = true;
};

class Properties {
public:
    explicit Properties(detail::State& s) : s_(s) {}

    Answer<std::vector<PropertyGroup>> groups() const;
    // Fills in the group's GUID; kErrNameInGroup when a group of that name exists.
    Code createGroup(PropertyGroup& group);
    Code removeGroup(const Guid& group);   // its definitions and their values go with it

    Answer<std::vector<PropertyDefinition>> definitions(const Guid& group) const;
    Answer<PropertyDefinition> definition(const Guid& guid) const;
    // Fills in the definition's GUID. kErrNameInGroup (name used in the group), kErrBadParameter
    // (default of another value type), kErrBadValue (enumeration default or key not an option).
    Code createDefinition(PropertyDefinition& definition);
    Code modifyDefinition(const PropertyDefinition& definition);
    Code removeDefinition(const Guid& definition);   // element values of it go with it

    // Definitions available on the element (through its classification), in group then
    // creation order.
    Answer<std::vector<Guid>> applicable(const Guid& element) const;
    // kErrNotAvailable when the definition is not available on the element.
    Answer<PropertyReading> value(const Guid& element, const Guid& definition) const;
    // Notified as a property change. Guards as for element changes.
    Code setValue(const Guid& element, const Guid& definition, PropertyValue value);
    // Back to the definition's default.
    Code resetValue(const Guid& element, const Guid& definition);
    // The value as the host would display it ("12.50", "true", the enumeration's display text).
    Answer<std::string> displayText(const Guid& element, const Guid& definition) const;
    // The element's values of several definitions at once, one entry per definition in the given
    // order; a definition that is not available on the element is an entry with that status.
    // kErrNoSuchElement, kErrNoSuchObject (a definition that does not exist).
    Answer<std::vector<PropertyEvaluation>> values(const Guid& element, const std::vector<Guid>& definitions) const;

private:
    detail::State& s_;
};

class Classifications {
public:
    explicit Classifications(detail::State& s) : s_(s) {}

    Answer<std::vector<ClassificationSystem>> systems() const;
    Code createSystem(ClassificationSystem& system);   // kErrNameInGroup for a name in use
    // Items of a system in tree order (each item before its children, siblings in order).
    Answer<std::vector<ClassificationItem>> items(const Guid& system) const;
    Answer<ClassificationItem> item(const Guid& guid) const;
    // Creates the item under `parent` (nil: top level) before `nextSibling` (nil: last).
    // kErrNameInGroup when the item id is used in the system.
    Code createItem(ClassificationItem& item, const Guid& nextSibling = {});

    // The element's (system, item) pairs in system order.
    Answer<std::vector<std::pair<Guid, Guid>>> ofElement(const Guid& element) const;
    // Replaces the element's item in the item's system; notified as a reclassification.
    Code classify(const Guid& element, const Guid& item);
    Code unclassify(const Guid& element, const Guid& system);

private:
    detail::State& s_;
};

}  // namespace QV::Host
