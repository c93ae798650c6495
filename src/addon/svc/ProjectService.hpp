#pragma once
// The planning facts a project carries inside its own file, shared with every Teamwork member:
// the pinned rule pack and template, the project's identity and locality, the platform link,
// the compliance anchor of a single-plot document and the administrative unit's boundary. Each
// is a unique add-on object; the service also answers whether the project is geo-referenced.
//
// No locks and no state besides the resolver: callers use it on the host's main thread, like the
// two host services it calls.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "core/Uuid.hpp"
#include "store/ProjectRecords.hpp"

namespace QV::AcBridge {
class IAddOnObjectStore;
class IGeoRef;
}  // namespace QV::AcBridge

namespace QV::Addon::Svc {

class ProjectService {
public:
    // What configureRulepack pins. An empty schemaPackageId stands for rulepackId; the three
    // optional texts change the stored ones only when their flag is set.
    struct RulepackPin {
        std::string rulepackId{};
        std::string schemaPackageId{};
        std::string templateVersion{};
        std::string validatorLine{};
        std::string validatorVersionPassed{};
        bool hasTemplateVersion = false;
        bool hasValidatorLine = false;
        bool hasValidatorVersionPassed = false;
    };

    // Both services must outlive this object.
    ProjectService(AcBridge::IAddOnObjectStore& objects, AcBridge::IGeoRef& geoRef);

    // Maps stored pack ids to the ids in use now (renamed packs); applied by loadPins only.
    void setPackIdResolver(std::function<std::string(const std::string&)> resolver);

    // Fresh pins when the project was never configured.
    Core::Result<Core::Model::ProjectPins> loadPins();
    Core::Status savePins(const Core::Model::ProjectPins& pins);
    // Gives the project a random identity on first use and keeps it.
    Core::Result<Core::Uuid> projectGuid();
    // True also when the object exists but cannot be read.
    bool hasProjectObject();
    // Why the project's object cannot be read, when it exists and does not read (bytes that do
    // not decode, a host failure); nothing when it reads or the project has none. Whatever needs
    // the pins then says so and writes nothing over the object.
    std::optional<Core::Error> pinsReadError();
    // "the project's Quorvia data cannot be read", in the interface language.
    static std::string unreadableDataText();

    // `errorCode`, when given, receives an "E_" text that the caller reads only on failure.
    Core::Status configureRulepack(const RulepackPin& pin, std::string* errorCode = nullptr);
    Core::Status completeLocality(std::string_view siruta, std::string_view uat, std::string_view judet);

    Core::Result<std::optional<Core::Model::ComplianceAnchor>> loadComplianceAnchor();
    Core::Status saveComplianceAnchor(const Core::Model::ComplianceAnchor& anchor);

    // Stores the boundary as the UAT anchor, gives an un-referenced project a provisional
    // geo-reference at the boundary's middle and records the provenance in the pins. Not atomic.
    Core::Status provisionUatAnchorManual(const Core::Geom::Geometry& boundary, std::string_view siruta,
                                          std::string_view provenanceDetail, std::string_view fetchDate);
    // Null when the project has no UAT anchor.
    Core::Result<std::shared_ptr<const Core::Model::UatAnchor>> uatAnchor();

    bool isGeoreferenced();
    // (east, north) of the survey point when the project is geo-referenced.
    std::optional<std::pair<double, double>> georefState();
    Core::Status refreshGeoRef();

private:
    AcBridge::IAddOnObjectStore& objects_;
    AcBridge::IGeoRef& geoRef_;
    std::function<std::string(const std::string&)> resolver_;
};

}  // namespace QV::Addon::Svc
