#pragma once

#include <functional>

#include "acbridge/common/GeoRef.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

// Writes the coordinate-dimension defaults that follow from an anchor change (the host bridge's
// applyCoordDimDefaults); its answer is not used here.
using CoordDimDefaultsFn = std::function<Core::Status(const GeoAnchor& anchor, double projectAltitude)>;

// Main thread only.
class GeoRefImpl final : public IGeoRef {
public:
    explicit GeoRefImpl(Host::Host& host, CoordDimDefaultsFn coordDimDefaults = {})
        : host_(host), coordDimDefaults_(std::move(coordDimDefaults)) {}

    Core::Result<GeoAnchor> anchor() override;
    Core::Geom::Point modelToWorld(Core::Geom::Point model) const override;
    Core::Geom::Point worldToModel(Core::Geom::Point world) const override;
    Core::Status writeGeoReference(const GeoAnchor& anchor) override;
    void setTransformer(Core::Geom::ReprojectFn transformer) override { transformer_ = std::move(transformer); }
    Core::Result<double> setProjectAltitude(double altitude, bool keepExisting) override;
    Core::Result<double> projectAltitude() override;
    Core::Status refresh() override;

    const GeoAnchor& cached() const { return cached_; }

private:
    void applyDefaults();

    Host::Host& host_;
    CoordDimDefaultsFn coordDimDefaults_;
    GeoAnchor cached_;
    Core::Geom::ReprojectFn transformer_;
};

}  // namespace QV::AcBridge::detail
