#include "store/StoreFeatureCursor.hpp"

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
    return MultiLayerFeatureCursor(std::move(cursors));
}

std::optional<Core::Model::Feature> MultiLayerFeatureCursor::next() {
    while (current_ < cursors_.size()) {
        if (auto feature = cursors_[current_].next()) return feature;
        ++current_;
    }
    return std::nullopt;
}

}  // namespace QV::Store
