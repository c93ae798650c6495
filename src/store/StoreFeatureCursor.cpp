#include "store/StoreFeatureCursor.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/AttrsJson.hpp"
#include "core/Uuid.hpp"
#include "import/GpkgGeometryBlob.hpp"
#include "import/WkbReader.hpp"

namespace QV::Store {

namespace {

Core::Geom::Geometry geometryOf(const LayerFeatureRow& row) {
    Core::Geom::Geometry empty(Core::Geom::Kind::Polygon, {});
    if (!row.hasGeometry) return empty;
    auto view = Core::Import::parseGpkgGeometryBlob(row.geometry);
    if (!view) return empty;
    auto parsed = Core::Import::parseWkb(view->wkb);
    if (!parsed) return empty;
    return std::move(*parsed);
}

}  // namespace

StoreFeatureCursor::StoreFeatureCursor(std::vector<LayerFeatureRow> rows, std::string layer)
    : rows_(std::move(rows)), layer_(std::move(layer)) {}

std::optional<Core::Model::Feature> StoreFeatureCursor::next() {
    if (position_ >= rows_.size()) return std::nullopt;
    const LayerFeatureRow& row = rows_[position_++];
    auto uuid = Core::Uuid::parse(row.featureUuid);
    Core::Model::AttributeMap attributes;
    if (row.attributes) attributes = Core::Model::attrsFromJson(*row.attributes);
    return Core::Model::Feature(uuid ? *uuid : Core::Uuid(), layer_, geometryOf(row), std::move(attributes), 0, {});
}

Core::Result<MultiLayerFeatureCursor> MultiLayerFeatureCursor::open(const ReadSnapshot& snapshot,
                                                                    const std::vector<std::string>& layers) {
    std::vector<StoreFeatureCursor> cursors;
    cursors.reserve(layers.size());
    for (const std::string& layer : layers) {
        auto rows = snapshot.featuresOfLayer(layer);
        if (!rows) return std::unexpected(std::move(rows.error()));
        cursors.emplace_back(std::move(*rows), layer);
    }
    std::uint64_t total = 0;
    for (const auto& c : cursors) total += c.size();
    return MultiLayerFeatureCursor(std::move(cursors), total);
}

Core::Result<MultiLayerFeatureCursor> MultiLayerFeatureCursor::open(const ReadSnapshot& snapshot,
                                                                    const std::vector<std::string>& layers,
                                                                    std::uint64_t offset, std::uint64_t limit) {
    std::vector<StoreFeatureCursor> cursors;
    cursors.reserve(layers.size());
    std::uint64_t total = 0;   // features of the layers before this one
    std::uint64_t wanted = limit;  // still to read; unused when `limit` is 0
    for (const std::string& layer : layers) {
        auto count = snapshot.countInLayer(layer);
        if (!count) return std::unexpected(std::move(count.error()));
        const auto n = static_cast<std::uint64_t>(std::max<std::int64_t>(*count, 0));
        // This layer holds the features [total, total + n) of the sequence.
        const std::uint64_t skip = offset > total ? offset - total : 0;
        total += n;
        if (skip >= n || (limit != 0 && wanted == 0)) continue;
        const std::uint64_t take = limit == 0 ? 0 : std::min(wanted, n - skip);
        auto rows = snapshot.featuresOfLayer(layer, skip, take);
        if (!rows) return std::unexpected(std::move(rows.error()));
        if (limit != 0) wanted -= std::min<std::uint64_t>(wanted, rows->size());
        cursors.emplace_back(std::move(*rows), layer);
    }
    return MultiLayerFeatureCursor(std::move(cursors), total);
}

std::optional<Core::Model::Feature> MultiLayerFeatureCursor::next() {
    while (current_ < cursors_.size()) {
        if (auto feature = cursors_[current_].next()) return feature;
        ++current_;
    }
    return std::nullopt;
}

}  // namespace QV::Store
