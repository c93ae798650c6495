#pragma once

#include <map>
#include <string>
#include <vector>

#include "acbridge/properties/IPropertyWriter.hpp"
#include "api/Guid.hpp"
#include "api/ProjectTypes.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

inline constexpr const char* kQuorviaGroup = "Quorvia";
inline constexpr const char* kClassificationSystem = "MDLPA 904";
inline constexpr const char* kClassificationItem = "Quorvia";

// Finds or creates the group and its definitions by name the first time a value needs them, and
// looks the classification item up again before every batch: nothing is trusted across projects.
// Main thread only.
class PropertyWriterImpl final : public IPropertyWriter {
public:
    explicit PropertyWriterImpl(Host::Host& host) : host_(host) {}

    Core::Status setupClassification() override;
    Core::Result<CalcWriteResult> writeCalcValues(std::span<const CalcValue> values) override;
    Core::Result<std::vector<CalcValue>> staleCalcValues(std::span<const CalcValue> values) override;
    Core::Result<double> readCalcValue(const AcGuid& element, const std::string& column) override;
    Core::Result<std::int32_t> writeAuthoredValues(std::span<const AuthoredValue> values) override;
    Core::Result<std::int32_t> writePropertyValues(std::span<const PropertyValueEdit> edits) override;

    // The group "Quorvia", created when missing. A group of another identity than the cached one
    // empties the definition cache.
    Core::Result<Host::Guid> ensureGroup();
    // The calculated (real) or authored (text) definition of the name, created when missing with
    // the given availability; a cached one is answered without asking the host.
    Core::Result<Host::PropertyDefinition> ensureDefinition(const std::string& name,
                                                            const std::vector<Host::Guid>& availability);
    Core::Result<Host::PropertyDefinition> ensureAuthoredDefinition(const std::string& name,
                                                                    const std::vector<Host::Guid>& availability);
    // Refreshes the system and item identifiers from the project; both nil when unreadable.
    void ensureClassificationItem();

    const Host::Guid& classificationSystem() const { return system_; }
    const Host::Guid& classificationItem() const { return item_; }

private:
    enum class Kind { Calculated, Authored };

    // The elements of a batch that may be written, and the availability new definitions get.
    struct Batch {
        std::vector<AcGuid> seen;
        std::vector<AcGuid> kept;
        std::vector<Host::Guid> availability;
        bool keeps(const AcGuid& element) const;
    };

    Core::Result<Host::PropertyDefinition> ensure(Kind kind, const std::string& name,
                                                  const std::vector<Host::Guid>& availability);
    template <class V>
    Batch prepare(std::span<const V> values);
    // Drops a cached definition the host no longer knows, so that the next ensure lists the
    // group again; answers whether it did.
    bool forgetIfGone(const std::string& name, const Host::Guid& definition);

    Host::Host& host_;
    Host::Guid system_;
    Host::Guid item_;
    Host::Guid group_;
    std::map<std::string, Host::PropertyDefinition> definitions_;
};

}  // namespace QV::AcBridge::detail
