#pragma once
// The 3D model read component by component, as a renderer lists surfaces: an element's bodies,
// the material of each polygon of a body, and the model's materials. The stand-in's materials are
// the surface attributes (material k is surface k) and material 0, an element's own colour, which
// has no name. Each element with a 3D shape has one body.

#include <cstdint>
#include <string>
#include <vector>

#include "api/Codes.hpp"
#include "api/Guid.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

struct Material3D {
    std::int32_t surface = 0;           // surface attribute index, 0: none
    std::string name;
};

class Model3D {
public:
    explicit Model3D(detail::State& s) : s_(s) {}

    // 0 for an element without a 3D shape; kErrNoSuchElement.
    Answer<std::int32_t> bodyCount(const Guid& element) const;
    // The material of every polygon of body 1 … bodyCount, in polygon order; kErrBadIndex.
    Answer<std::vector<std::int32_t>> polygonMaterials(const Guid& element, std::int32_t body) const;
    Answer<Material3D> material(std::int32_t index) const;     // kErrBadIndex

    // Tests: the element's polygons take these materials in order (polygons past the list keep
    // their own); an empty list removes the paint.
    void paintPolygons(const Guid& element, std::vector<std::int32_t> materials);

private:
    detail::State& s_;
};

}  // namespace QV::Host
