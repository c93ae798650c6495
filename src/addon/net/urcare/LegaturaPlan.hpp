#pragma once
// The project's link to its plan on the plans service, kept as CBOR in the project pins under
// "legaturaNimbara" so that it travels with the project file, and the plan identifier worked out
// from it.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/Error.hpp"
#include "core/Uuid.hpp"

namespace QV::Cbor {
class Reader;
}

namespace QV::Core::Model {
struct ProjectPins;
}

namespace QV::Core::Nimbara {

struct LegaturaPlan {
    std::string planId;                         // lowercase canonical UUID; empty while none is stored
    std::map<std::string, std::string> lucrari;  // platform account → job id
    std::vector<std::string> locuri;            // places ("tw:…", "solo:…") that upload to the plan
    bool oprita = false;
    std::vector<std::string> locuriOprite;

    // A map of six pairs, keys in byte order; the default link is 51 bytes.
    std::vector<std::uint8_t> inCbor() const;

    friend bool operator==(const LegaturaPlan&, const LegaturaPlan&) = default;
};

// Empty bytes give the default link. Malformed CBOR fails with the reader's error (code 7,
// "Cbor::Reader"). The link comes with shared projects and its plan id later names a file, so a
// `planId` that is neither empty nor a lowercase canonical UUID is refused too (code 7,
// "LegaturaPlanDinCbor"). Nothing partly read is returned.
Result<LegaturaPlan> LegaturaPlanDinCbor(std::span<const std::uint8_t> bytes);

// One CBOR array of text strings.
Result<std::vector<std::string>> TexteDinCbor(Cbor::Reader& reader);

// A version-8 UUID from SHA-256 of "quorvia-nimbara-v1:" and the GUID's text, the same on every
// computer; empty for the all-zero GUID.
std::string IdPlanImplicit(const Uuid& projectGuid);

// The stored `planId`, else the one derived from the pins' project GUID.
std::string IdPlan(const LegaturaPlan& legatura, const Model::ProjectPins& pins);

}  // namespace QV::Core::Nimbara
