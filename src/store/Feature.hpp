#pragma once
// One planning feature in memory: what the feature services, the import pipeline, the regulation
// mirror, the feature cursors and the store writers pass around. Origin, state, the stored blob,
// the attribute JSON and the other hashes live only in the feature's `qv_features` row.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/AttributeMap.hpp"
#include "core/Geometry.hpp"
#include "core/Uuid.hpp"

namespace QV::Core::Model {

struct Feature {
    Core::Uuid uuid;
    std::string layer;             // template layer name in template casing, e.g. "ZFPropusa"
    Geom::Geometry geometry;       // Stereo 70 metres; may be empty
    AttributeMap attributes;
    std::uint64_t generation = 0;  // the row's qv_gen
    std::array<std::uint8_t, 32> contentHash{};

    Feature() = default;
    Feature(Core::Uuid id, std::string layerName, Geom::Geometry geom, AttributeMap attrs,
            std::uint64_t gen, std::array<std::uint8_t, 32> hash)
        : uuid(id), layer(std::move(layerName)), geometry(std::move(geom)), attributes(std::move(attrs)),
          generation(gen), contentHash(hash) {}

    friend bool operator==(const Feature&, const Feature&) = default;
};

}  // namespace QV::Core::Model
