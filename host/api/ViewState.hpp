#pragma once
// What the 3D window shows besides its camera: the active renovation filter, the layer
// combination in force, the partial structure display, the 3D styles and the model view options,
// and the root of each navigator map. Runtime state of the window: not saved with the project and
// not undone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/Codes.hpp"
#include "api/Guid.hpp"
#include "api/Navigator.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

struct RenovationFilter {
    Guid guid;
    std::string name;
    friend bool operator==(const RenovationFilter&, const RenovationFilter&) = default;
};

struct Styles3D {
    std::vector<std::string> names;     // in the host's order
    std::string current;
};

class ViewState {
public:
    explicit ViewState(detail::State& s) : s_(s) {}

    // The host starts with four filters, the first of them active.
    Answer<std::vector<RenovationFilter>> renovationFilters() const;
    Answer<Guid> activeRenovationFilter() const;
    Answer<std::string> renovationFilterName(const Guid& filter) const;   // kErrNoSuchObject
    Code setActiveRenovationFilter(const Guid& filter);                   // kErrNoSuchObject (nil too)
    Answer<Guid> addRenovationFilter(std::string name);                   // kErrNameUsed, kErrBadName

    // 0 when the layers follow no combination.
    Answer<std::int32_t> currentLayerCombination() const;
    // Gives every layer the flags the combination stores for it (hidden when it stores none)
    // and makes it the current one; kErrBadIndex for an index that is not a combination.
    Code applyLayerCombination(std::int32_t index);

    // Partial structure display: 0 entire model … 3 core of load-bearing elements only.
    Answer<std::int32_t> structureDisplay() const;
    Code setStructureDisplay(std::int32_t mode);                          // kErrBadValue outside 0 … 3

    Answer<Styles3D> styles3D() const;
    Code setCurrentStyle3D(std::string_view name);                        // kErrBadName when unknown
    Code addStyle3D(std::string name);                                    // kErrNameUsed

    // The index the host reports with its model view options.
    Answer<std::int16_t> modelViewOptionsIndex() const;
    void setModelViewOptionsIndex(std::int16_t index);

    // The root of a navigator map's item set: every map has one set (index 0), whose root is the
    // nil GUID (the parent of the map's top items); kErrBadIndex for any other set.
    Answer<Guid> navigatorRoot(NavigatorMap map, std::int32_t set) const;

private:
    detail::State& s_;
};

}  // namespace QV::Host
