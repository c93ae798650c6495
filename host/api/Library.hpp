#pragma once
// Library parts: the loaded library, with the project's embedded library where the add-on writes
// its own parts. Sections and parameters are stored as given; GDL is never run.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "api/Codes.hpp"
#include "api/ElementTypes.hpp"
#include "api/ProjectTypes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

// What a part draws in plan for one placed object; stands in for the part's 2D script, which the
// host keeps but never runs.
using PartGenerator = std::function<std::vector<Primitive2D>(const Element& placed, const LibraryPart& part)>;

class Library {
public:
    explicit Library(detail::State& s) : s_(s) {}

    Answer<std::vector<LibraryPart>> parts() const;               // index order
    Answer<std::int32_t> find(std::string_view name) const;       // kErrBadName when none
    Answer<LibraryPart> get(std::int32_t index) const;            // kErrBadIndex
    // Adds a part to the embedded library and answers its index. A name in use answers
    // kErrNameUsed unless overwriting is on, when the part of that name is replaced in place.
    Answer<std::int32_t> create(LibraryPart part);
    Code update(const LibraryPart& part);                         // by index
    void setOverwrite(bool on);
    // The main GUID of one of the host's built-in parts, by built-in identifier (kErrBadIndex for
    // an identifier the stand-in does not know). 120 is the general object that the add-on's own
    // parts derive from; the stand-in answers the main GUID of its "Generic Object".
    Answer<Guid> builtInMainGuid(std::int32_t builtInId) const;
    // kErrNoLibrary when the project has no embedded library.
    Code embeddedLibraryAvailable() const;
    void setEmbeddedLibraryAvailable(bool available);
    // The generator of a part, by part name; an empty function removes it.
    void setGenerator(std::string partName, PartGenerator generator);

private:
    detail::State& s_;
};

}  // namespace QV::Host
