#pragma once
// The host's 16-byte GUID in the host's memory layout: a 32-bit field, two 16-bit fields (each
// little-endian in memory) and eight single bytes. The host's text form is the field form in upper
// case ("6B29FC40-CA47-1067-B31D-00DD010662DA"): the first three groups print the fields, so they
// read byte-reversed against the memory order that the add-on's own text uses.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QV::Host {

struct Guid {
    std::array<std::uint8_t, 16> bytes{};  // memory order

    static Guid fromFields(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3,
                           const std::array<std::uint8_t, 8>& d4);
    std::uint32_t data1() const;
    std::uint16_t data2() const;
    std::uint16_t data3() const;

    bool isNil() const;
    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case, no braces.
    std::string text() const;
    // Accepts the field form with or without surrounding braces, in either case; nothing else.
    static std::optional<Guid> parse(std::string_view text);
    // A random version-4 GUID.
    static Guid random();

    friend auto operator<=>(const Guid&, const Guid&) = default;
    friend bool operator==(const Guid&, const Guid&) = default;
};

struct GuidHash {
    std::size_t operator()(const Guid& g) const noexcept;
};

}  // namespace QV::Host

template <>
struct std::hash<QV::Host::Guid> {
    std::size_t operator()(const QV::Host::Guid& g) const noexcept { return QV::Host::GuidHash{}(g); }
};
