#include "addon/svc/ProjectService.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "acbridge/common/GeoRef.hpp"
#include "addon/svc/UatAnchorStore.hpp"
#include "core/Limba.hpp"

namespace QV::Addon::Svc {

namespace {

using Core::ErrorCode;
using Core::Model::ProjectPins;

constexpr const char* kProvisionWhere = "ProjectService::provisionUatAnchorManual";

std::string_view trim(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool farFromOrigin(const AcBridge::GeoAnchor& a) { return std::abs(a.east) > 1 || std::abs(a.north) > 1; }

// Halves go away from zero, which is what std::round does.
double roundToHundred(double v) { return std::round(v / 100.0) * 100.0; }

// The middle of the box of every vertex, or none when there is no vertex or one is not finite.
std::optional<Core::Geom::Point> boxMiddle(const Core::Geom::Geometry& g) {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    bool any = false;
    for (const auto& part : g.parts())
        for (const auto& ring : part)
            for (const auto& p : ring) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
                any = true;
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
    if (!any) return std::nullopt;
    // Halved before adding so that two huge finite coordinates cannot sum to infinity.
    return Core::Geom::Point{minX / 2 + maxX / 2, minY / 2 + maxY / 2};
}

bool isTeamworkRefusal(ErrorCode code) {
    return code == ErrorCode::TeamworkForbidden || code == ErrorCode::TeamworkLocked ||
           code == ErrorCode::TeamworkOffline;
}

}  // namespace

ProjectService::ProjectService(AcBridge::IAddOnObjectStore& objects, AcBridge::IGeoRef& geoRef)
    : objects_(objects), geoRef_(geoRef) {}

void ProjectService::setPackIdResolver(std::function<std::string(const std::string&)> resolver) {
    resolver_ = std::move(resolver);
}

Core::Result<ProjectPins> ProjectService::loadPins() {
    auto bytes = objects_.readUnique(Core::Model::kProjectPinsObject);
    if (!bytes) {
        // Never configured. An object that exists without contents (Teamwork: not received yet)
        // is not "missing" to the store, so it does not end up here as fresh pins.
        if (bytes.error().code == ErrorCode::NotFound) return ProjectPins{};
        return Core::fail(std::move(bytes.error()));
    }
    auto pins = ProjectPins::fromCbor(*bytes);
    if (!pins) {
        const Core::Error& e = pins.error();
        return Core::fail(e.code,
                          "Obiectul de proiect Quorvia.Project nu se poate citi (" + e.message +
                              "). In Teamwork: cere colegului care a configurat proiectul sa trimita (Send), "
                              "sau configureaza proiectul din nou.",
                          "ProjectService::loadPins", e.nativeCode);
    }
    // Packs may have been renamed since the project was pinned; the stored ids stay as they are.
    if (resolver_) {
        if (!pins->rulepackId.empty()) pins->rulepackId = resolver_(pins->rulepackId);
        if (!pins->schemaPackageId.empty()) pins->schemaPackageId = resolver_(pins->schemaPackageId);
    }
    return pins;
}

Core::Status ProjectService::savePins(const ProjectPins& pins) {
    const std::vector<std::uint8_t> bytes = ProjectPins::toCbor(pins);
    return objects_.writeUnique(Core::Model::kProjectPinsObject, bytes);
}

Core::Result<Core::Uuid> ProjectService::projectGuid() {
    auto pins = loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    if (pins->projectGuid != Core::Uuid{}) return pins->projectGuid;
    ProjectPins fresh = std::move(*pins);
    fresh.projectGuid = Core::Uuid::random();
    if (auto saved = savePins(fresh); !saved) return Core::fail(std::move(saved.error()));
    return fresh.projectGuid;
}

bool ProjectService::hasProjectObject() {
    auto bytes = objects_.readUnique(Core::Model::kProjectPinsObject);
    if (bytes) return true;
    // Any other failure means the object is there but cannot be read now.
    return bytes.error().code != ErrorCode::NotFound;
}

std::optional<Core::Error> ProjectService::pinsReadError() {
    auto pins = loadPins();
    if (pins) return std::nullopt;
    return std::move(pins.error());
}

std::string ProjectService::unreadableDataText() {
    return Limba::Curenta() == Limba::kEngleza ? "The project's Quorvia data cannot be read"
                                               : "Datele Quorvia ale proiectului nu se pot citi";
}

Core::Status ProjectService::configureRulepack(const RulepackPin& pin, std::string* errorCode) {
    auto pins = loadPins();
    if (!pins) {
        if (errorCode != nullptr) *errorCode = "E_LOAD_PINS";
        return Core::fail(std::move(pins.error()));
    }
    if (pins->projectGuid == Core::Uuid{}) pins->projectGuid = Core::Uuid::random();
    pins->rulepackId = pin.rulepackId;
    pins->schemaPackageId = pin.schemaPackageId.empty() ? pin.rulepackId : pin.schemaPackageId;
    if (pin.hasTemplateVersion) pins->templateVersion = pin.templateVersion;
    if (pin.hasValidatorLine) pins->validatorLine = pin.validatorLine;
    if (pin.hasValidatorVersionPassed) pins->validatorVersionPassed = pin.validatorVersionPassed;
    if (errorCode != nullptr) *errorCode = "E_CONFIG_FAILED";
    return savePins(*pins);
}

Core::Status ProjectService::completeLocality(std::string_view siruta, std::string_view uat, std::string_view judet) {
    auto pins = loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    if (pins->localitateSiruta == siruta && pins->localitateUat == uat && pins->localitateJudet == judet) return {};
    pins->localitateSiruta = siruta;
    pins->localitateUat = uat;
    pins->localitateJudet = judet;
    return savePins(*pins);
}

Core::Result<std::optional<Core::Model::ComplianceAnchor>> ProjectService::loadComplianceAnchor() {
    auto bytes = objects_.readUnique(Core::Model::kComplianceAnchorObject);
    if (!bytes) {
        if (bytes.error().code == ErrorCode::NotFound) return std::optional<Core::Model::ComplianceAnchor>{};
        return Core::fail(std::move(bytes.error()));
    }
    auto anchor = Core::Model::ComplianceAnchor::fromCbor(*bytes);
    if (!anchor) return Core::fail(std::move(anchor.error()));
    return std::optional<Core::Model::ComplianceAnchor>(std::move(*anchor));
}

Core::Status ProjectService::saveComplianceAnchor(const Core::Model::ComplianceAnchor& anchor) {
    const std::vector<std::uint8_t> bytes = Core::Model::ComplianceAnchor::toCbor(anchor);
    return objects_.writeUnique(Core::Model::kComplianceAnchorObject, bytes);
}

Core::Status ProjectService::provisionUatAnchorManual(const Core::Geom::Geometry& boundary, std::string_view siruta,
                                                      std::string_view provenanceDetail,
                                                      std::string_view fetchDate) {
    using Core::Geom::Kind;
    if (boundary.parts().empty()) return Core::fail(ErrorCode::Parse, "UAT boundary is empty", kProvisionWhere);
    if (boundary.kind() != Kind::Polygon && boundary.kind() != Kind::MultiPolygon)
        return Core::fail(ErrorCode::Parse,
                          "UAT boundary must be a Polygon/MultiPolygon, not " +
                              std::string(Core::Geom::Geometry::kindName(boundary.kind())),
                          kProvisionWhere);
    const std::string_view code = trim(siruta);
    if (code.empty()) return Core::fail(ErrorCode::Parse, "UAT SIRUTA is required", kProvisionWhere);
    if (!allDigits(code))
        return Core::fail(ErrorCode::Parse, "UAT SIRUTA must be numeric: " + std::string(code), kProvisionWhere);
    const std::string_view date = trim(fetchDate);
    if (date.empty()) return Core::fail(ErrorCode::Parse, "UAT fetch date is required", kProvisionWhere);

    Core::Model::UatAnchor anchor;
    anchor.siruta = code;
    anchor.geometry = boundary;
    const std::string_view detail = trim(provenanceDetail);
    anchor.provenance = detail.empty() ? std::string("manual") : "manual:" + std::string(detail);
    anchor.fetchDate = date;
    if (auto written = writeUatAnchor(objects_, anchor); !written) return written;

    // A provisional geo-reference at the unit's middle, only for a project that has none yet.
    const auto current = geoRef_.anchor();
    if (!(current && farFromOrigin(*current))) {
        if (const auto middle = boxMiddle(boundary)) {
            const AcBridge::GeoAnchor provisional{roundToHundred(middle->x), roundToHundred(middle->y), 0.0,
                                                  "uat:mint", 3844};
            auto geo = geoRef_.writeGeoReference(provisional);
            // Other host failures leave the project as it was and the user can place it by hand;
            // a Teamwork refusal is something the user must act on.
            if (!geo && isTeamworkRefusal(geo.error().code)) return geo;
        }
    }

    auto pins = loadPins();
    if (!pins) return Core::fail(std::move(pins.error()));
    pins->uatAnchorProvenance = anchor.provenance;
    return savePins(*pins);
}

Core::Result<std::shared_ptr<const Core::Model::UatAnchor>> ProjectService::uatAnchor() {
    auto anchor = readUatAnchor(objects_);
    if (!anchor) return Core::fail(std::move(anchor.error()));
    if (!*anchor) return std::shared_ptr<const Core::Model::UatAnchor>{};
    return std::make_shared<const Core::Model::UatAnchor>(std::move(**anchor));
}

bool ProjectService::isGeoreferenced() {
    const auto a = geoRef_.anchor();
    return a && farFromOrigin(*a);
}

std::optional<std::pair<double, double>> ProjectService::georefState() {
    if (!isGeoreferenced()) return std::nullopt;
    const auto a = geoRef_.anchor();
    if (!a) return std::nullopt;
    return std::pair{a->east, a->north};
}

Core::Status ProjectService::refreshGeoRef() { return geoRef_.refresh(); }

}  // namespace QV::Addon::Svc
