#include "acbridge/common/detail/GeoRefImpl.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/Teamwork.hpp"
#include "api/Host.hpp"
#include "core/Stereo70Locator.hpp"

namespace QV::AcBridge {

std::int32_t ParseEpsgCode(std::string_view crsName) {
    std::string s;
    for (char c : crsName) {
        if (c == ' ' || c == '\t') continue;
        s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    constexpr std::string_view kPrefix = "epsg:";
    if (!s.starts_with(kPrefix) || s.size() == kPrefix.size()) return 0;
    std::int64_t code = 0;
    for (char c : std::string_view(s).substr(kPrefix.size())) {
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
        if (code > std::numeric_limits<std::int32_t>::max()) return 0;
    }
    return static_cast<std::int32_t>(code);
}

namespace detail {

namespace {

std::unexpected<Core::Error> hostFail(Host::Code code, const std::string& context) {
    return std::unexpected(ErrorFromAcapi(code, context));
}

// Holds the "GeoLocation" lockable for one write when this user did not hold it already, and
// gives back only what it took, after sending the change.
class GeoReservation {
public:
    explicit GeoReservation(Host::Host& host) : host_(host) {}
    ~GeoReservation() {
        if (!held_) return;
        (void)TeamworkSend(host_);
        (void)host_.teamwork().releaseSet(set_);
    }
    GeoReservation(const GeoReservation&) = delete;
    GeoReservation& operator=(const GeoReservation&) = delete;

    Core::Status take(const std::string& prefix) {
        auto& tw = host_.teamwork();
        if (!tw.isShared()) return {};
        if (!tw.isServerReachable())
            return Core::fail(Core::ErrorCode::TeamworkOffline, "Teamwork server unreachable", prefix + "/Reserve");
        set_ = tw.lockableSet("GeoLocation");
        std::vector<std::int16_t> holders;
        if (tw.status(set_, &holders) == Host::LockStatus::Editable) return {};
        if (const Host::Code code = tw.reserveSet(set_, &holders); code != Host::kOk)
            return hostFail(code, prefix + "/Reserve");
        held_ = true;
        return {};
    }

private:
    Host::Host& host_;
    Host::Guid set_;
    bool held_ = false;
};

}  // namespace

Core::Result<GeoAnchor> GeoRefImpl::anchor() {
    auto geo = host_.project().geoLocation();
    if (!geo) return hostFail(geo.error(), "GeoRefImpl::anchor/Get");
    GeoAnchor a;
    a.east = geo->eastings;
    a.north = geo->northings;
    a.rotation = std::atan2(geo->xAxisOrdinate, geo->xAxisAbscissa);
    a.crsText = cached_.crsText;
    a.epsg = ParseEpsgCode(geo->crsName);
    return a;
}

Core::Geom::Point GeoRefImpl::worldToModel(Core::Geom::Point world) const {
    const double dE = world.x - cached_.east;
    const double dN = world.y - cached_.north;
    const double c = std::cos(cached_.rotation);
    const double s = std::sin(cached_.rotation);
    return {dE * c + dN * s, dN * c - dE * s};
}

Core::Geom::Point GeoRefImpl::modelToWorld(Core::Geom::Point model) const {
    const double c = std::cos(cached_.rotation);
    const double s = std::sin(cached_.rotation);
    return {model.x * c - model.y * s + cached_.east, model.x * s + model.y * c + cached_.north};
}

Core::Result<double> GeoRefImpl::projectAltitude() {
    auto geo = host_.project().geoLocation();
    if (!geo) return hostFail(geo.error(), "GeoRefImpl::projectAltitude");
    return geo->altitude;
}

void GeoRefImpl::applyDefaults() {
    if (!coordDimDefaults_) return;
    const auto altitude = projectAltitude();
    (void)coordDimDefaults_(cached_, altitude ? *altitude : 0.0);
}

Core::Status GeoRefImpl::refresh() {
    auto fresh = anchor();
    if (!fresh) return std::unexpected(std::move(fresh.error()));  // the last good anchor stays
    cached_ = std::move(*fresh);
    if (std::abs(cached_.east) > 1 || std::abs(cached_.north) > 1) applyDefaults();
    return {};
}

Core::Result<double> GeoRefImpl::setProjectAltitude(double altitude, bool keepExisting) {
    const std::string prefix = "GeoRefImpl::setProjectAltitude";
    GeoReservation reservation(host_);
    if (auto r = reservation.take(prefix); !r) return std::unexpected(std::move(r.error()));
    auto& project = host_.project();
    auto geo = project.geoLocation();
    if (!geo) return hostFail(geo.error(), prefix + "/Get");
    const double current = geo->altitude;
    if (keepExisting && !(current == 0)) return current;
    if (current == altitude) return current;
    geo->altitude = altitude;
    if (const Host::Code code = project.setSurveyPointLock(false); code != Host::kOk)
        return hostFail(code, prefix + "/Unlock");
    const Host::Code written = project.setGeoLocation(*geo);
    (void)project.setSurveyPointLock(true);
    if (written != Host::kOk) return hostFail(written, prefix + "/Set");
    return altitude;
}

Core::Status GeoRefImpl::writeGeoReference(const GeoAnchor& a) {
    const std::string prefix = "GeoRefImpl::writeGeoReference";
    GeoReservation reservation(host_);
    if (auto r = reservation.take(prefix); !r) return r;
    auto& project = host_.project();
    auto geo = project.geoLocation();
    if (!geo) return hostFail(geo.error(), prefix + "/Get");
    if (const Host::Code code = project.setSurveyPointLock(false); code != Host::kOk)
        return hostFail(code, prefix + "/Unlock");

    geo->projectPosition = {};
    geo->crsName = "EPSG:" + std::to_string(a.epsg);
    geo->eastings = a.east;
    geo->northings = a.north;
    geo->xAxisAbscissa = std::cos(a.rotation);
    geo->xAxisOrdinate = std::sin(a.rotation);
    geo->scale = 1.0;
    if (a.epsg == 3844) {
        geo->geodeticDatum = "Dealul Piscului 1970";
        geo->mapProjection = "Stereo70";
        if (transformer_) {
            if (auto loc = Core::Geom::LoculDinStereo70({a.east, a.north}, transformer_)) {
                geo->latitude = loc->latitudine;
                geo->longitude = loc->longitudine;
                geo->north = Core::Geom::NormalizeazaUnghi(loc->convergenta, a.rotation);
            }
        }
    }
    if (const Host::Code code = project.setGeoLocation(*geo); code != Host::kOk) {
        (void)project.setSurveyPointLock(true);
        return hostFail(code, prefix + "/Set");
    }
    cached_ = a;

    if (project.setSurveyPointLock(true) != Host::kOk) {
        if (const Host::Code again = project.setSurveyPointLock(true); again != Host::kOk) {
            return Core::fail(Core::ErrorCode::HostApi,
                              "georeference was written successfully but the Survey Point could not be re-locked "
                              "afterward (it remains unlocked; a later edit may silently drift the anchor)",
                              prefix + "/Lock", again);
        }
    }
    applyDefaults();
    return {};
}

}  // namespace detail
}  // namespace QV::AcBridge
