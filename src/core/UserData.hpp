#pragma once
// The identity record every planning element carries in its add-on user data: which feature it
// stands for, the generation and content hash it last carried, and a copy of its attributes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/AttributeMap.hpp"
#include "core/Error.hpp"
#include "core/Uuid.hpp"

namespace QV::Core {

// Defaults are those of a new record; the host is handed `udVersion` as the user data version.
struct UserData {
    std::uint16_t udVersion = 1;
    Uuid featureUuid;
    std::string schemaLayerId;
    std::uint64_t generation = 0;
    std::array<std::uint8_t, 32> contentHash{};
    std::string lastValidatedRulepackId;
    Model::AttributeMap attributes;

    friend bool operator==(const UserData&, const UserData&) = default;
};

// The stored form is one CBOR map of seven text-keyed pairs in ascending key order; the
// attributes travel as their compact JSON text.
class UserDataCodec {
public:
    // All seven pairs, always. Throws only the JSON library's type_error for attribute text that
    // is not valid UTF-8.
    static std::vector<std::uint8_t> encode(const UserData& record);

    // Keys in any order, unknown keys skipped, last duplicate wins, version not tested; bytes after
    // the map are not looked at. Reader failures come back unchanged (context "Cbor::Reader").
    static Result<UserData> decode(std::span<const std::uint8_t> bytes);

    // Code 7 (Parse) with context "UserDataCodec::decode".
    static Error decodeError(std::string message);
};

}  // namespace QV::Core
