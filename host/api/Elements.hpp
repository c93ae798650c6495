#pragma once
// Elements: tool defaults, creation, reading, change, deletion, copies, user data, links and the
// plan edits. Every change is guarded: the element's layer must be visible and unlocked, and in a
// shared project the element must be reserved by this user (a new element is).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "api/Codes.hpp"
#include "api/ElementTypes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

struct ListFilter {
    bool onVisibleLayer = false;
    bool onCurrentStory = false;
    bool shownIn3D = false;   // a type with a 3D body, on a layer that is not hidden
};

struct Box3 {
    double xMin = 0, yMin = 0, zMin = 0, xMax = 0, yMax = 0, zMax = 0;
};

// What changed among the elements after a revision, for a viewer that follows the model.
struct PlanChanges {
    std::uint64_t revision = 0;      // pass it to the next call
    bool reset = false;              // the whole model was replaced: read everything again
    bool attributes = false;         // an attribute changed (layers, categories, pens …)
    std::vector<Guid> changed;       // created or changed, in no particular order
    std::vector<Guid> removed;
};

class Elements {
public:
    explicit Elements(detail::State& s) : s_(s) {}

    // The tool's default element of a type: layer, story, pens and body as the user last set them.
    Answer<Element> defaults(ElementType type) const;
    Code setDefaults(const Element& element);

    // Creates an element from a filled record; the host gives it a new GUID (the record's is not
    // used) and answers it. Refusals: kErrWrongType (body does not fit the type), kErrNoSuchAttribute
    // (layer), kErrLayerHidden / kErrLayerLocked, kErrBadPolygon / kErrBadParameter (outline),
    // kErrBadIndex (library part), kErrNeedsUndoStep.
    Answer<Guid> create(Element element);
    Answer<Element> get(const Guid& guid) const;
    bool exists(const Guid& guid) const;
    // Replaces the element's settings and body with those of the record (same GUID and type).
    // The record's user data, properties, classification, group and links are not taken: they
    // have their own operations.
    Code change(const Element& element);
    // All or nothing: every element must exist and be changeable.
    Code remove(std::span<const Guid> guids);
    // Elements in creation order; type None lists every type.
    Answer<std::vector<Guid>> list(ElementType type = ElementType::None, ListFilter filter = {}) const;

    // A copy moved by `offset`, with the original's user data, properties and classification;
    // notified as a copy.
    Answer<Guid> copy(const Guid& source, Coord offset = {});

    Answer<UserData> userData(const Guid& guid) const;   // kErrNoUserData when it has none
    Code setUserData(const Guid& guid, UserData data);
    Code removeUserData(const Guid& guid);

    Code link(const Guid& from, const Guid& to);         // kErrLinkExists when already linked
    Answer<std::vector<Guid>> linksFrom(const Guid& from) const;

    // Plan edits; each element edited is notified as edited. With `copy`, the originals stay and
    // the answer lists the copies; otherwise it lists the elements edited.
    Answer<std::vector<Guid>> move(std::span<const Guid> guids, Coord delta, bool copy = false);
    Answer<std::vector<Guid>> elevate(std::span<const Guid> guids, double dz);
    Answer<std::vector<Guid>> mirror(std::span<const Guid> guids, Coord a, Coord b, bool copy = false);
    Answer<std::vector<Guid>> resize(std::span<const Guid> guids, Coord origin, double scale, bool copy = false);
    Code bringToFront(std::span<const Guid> guids);
    Code resetDrawOrder(std::span<const Guid> guids);

    // The element's plan shape as 2D primitives: lines, arcs, texts, polylines, and polygons
    // between a hatch's begin and end. A placed library part draws what its part's generator
    // gives (Library::setGenerator), else the rectangle of its size.
    Answer<std::vector<Primitive2D>> primitives(const Guid& guid) const;

    // Zone area from its outline (holes subtracted, arcs as chords); kErrWrongType for others.
    Answer<double> zoneArea(const Guid& guid) const;
    // The extent of the element's 3D body (its plan bounds from level to level + height).
    Answer<Box3> bounds3D(const Guid& guid) const;
    // Whether this user may change the element now (layer and Teamwork guards).
    bool editable(const Guid& guid) const;
    // Asks a placed library part to bring itself up to date (the host would re-run its parameter
    // script). The stand-in runs no script: it only checks that the element exists and logs the
    // call as "elements.refresh"; nothing changes and nothing is notified.
    Code refresh(const Guid& guid);

    // The changes after `since` (0: before anything, which answers a reset). Changes that were
    // taken back by a failed step count as changes. Not logged: a viewer asks many times a second.
    PlanChanges changesSince(std::uint64_t since) const;

private:
    detail::State& s_;
};

}  // namespace QV::Host
