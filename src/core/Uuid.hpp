#pragma once
// The identity of everything the system stores and exchanges: features, runs, context sources,
// projects, journal streams. Held as 16 bytes; written as 36-character lowercase canonical text.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Error.hpp"

namespace QV::Core {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The all-zero UUID ("no feature" in element user data).
    Uuid() = default;

    // Version 4, variant 10, from the platform's non-deterministic source.
    static Uuid random();

    // Exactly these bytes, in text order (byte 0 gives the first two digits); nothing is tested.
    static Uuid fromBytes(std::span<const std::uint8_t, 16> bytes);

    // Accepts only the 36-character lowercase canonical text; version and variant are not tested.
    // Failures are code 7 (Parse) with context "Uuid::parse".
    static Result<Uuid> parse(std::string_view text);

    // 8-4-4-4-12 lowercase hexadecimal digits.
    std::string toString() const;

    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

}  // namespace QV::Core

template <>
struct std::hash<QV::Core::Uuid> {
    std::size_t operator()(const QV::Core::Uuid& u) const noexcept;
};
