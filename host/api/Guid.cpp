#include "api/Guid.hpp"

#include <cstring>
#include <random>

namespace QV::Host {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Guid Guid::fromFields(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3,
                      const std::array<std::uint8_t, 8>& d4) {
    Guid g;
    for (int i = 0; i < 4; ++i) g.bytes[i] = static_cast<std::uint8_t>(d1 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[4 + i] = static_cast<std::uint8_t>(d2 >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[6 + i] = static_cast<std::uint8_t>(d3 >> (8 * i));
    for (int i = 0; i < 8; ++i) g.bytes[8 + i] = d4[i];
    return g;
}

std::uint32_t Guid::data1() const {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}
std::uint16_t Guid::data2() const { return static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8)); }
std::uint16_t Guid::data3() const { return static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8)); }

bool Guid::isNil() const {
    for (auto b : bytes)
        if (b != 0) return false;
    return true;
}

std::string Guid::text() const {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    auto put = [&](std::uint64_t v, int nibbles) {
        for (int i = nibbles - 1; i >= 0; --i) out.push_back(digits[(v >> (4 * i)) & 0xF]);
    };
    put(data1(), 8);
    out.push_back('-');
    put(data2(), 4);
    out.push_back('-');
    put(data3(), 4);
    out.push_back('-');
    for (int i = 8; i < 10; ++i) put(bytes[i], 2);
    out.push_back('-');
    for (int i = 10; i < 16; ++i) put(bytes[i], 2);
    return out;
}

std::optional<Guid> Guid::parse(std::string_view t) {
    if (t.size() == 38) {
        if (t.front() != '{' || t.back() != '}') return std::nullopt;
        t = t.substr(1, 36);
    }
    if (t.size() != 36) return std::nullopt;
    std::uint8_t nibbles[32];
    int n = 0;
    for (std::size_t i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != '-') return std::nullopt;
            continue;
        }
        int v = hexValue(t[i]);
        if (v < 0) return std::nullopt;
        nibbles[n++] = static_cast<std::uint8_t>(v);
    }
    auto field = [&](int from, int count) {
        std::uint64_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 4) | nibbles[from + i];
        return v;
    };
    std::array<std::uint8_t, 8> d4{};
    for (int i = 0; i < 8; ++i) d4[i] = static_cast<std::uint8_t>(field(16 + 2 * i, 2));
    return fromFields(static_cast<std::uint32_t>(field(0, 8)), static_cast<std::uint16_t>(field(8, 4)),
                      static_cast<std::uint16_t>(field(12, 4)), d4);
}

Guid Guid::random() {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    Guid g;
    std::uint64_t a = gen(), b = gen();
    std::memcpy(g.bytes.data(), &a, 8);
    std::memcpy(g.bytes.data() + 8, &b, 8);
    // Version 4 in the third field's high nibble, variant 10 in byte 8.
    g.bytes[7] = static_cast<std::uint8_t>((g.bytes[7] & 0x0F) | 0x40);
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80);
    return g;
}

std::size_t GuidHash::operator()(const Guid& g) const noexcept {
    std::uint64_t a, b;
    std::memcpy(&a, g.bytes.data(), 8);
    std::memcpy(&b, g.bytes.data() + 8, 8);
    return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2)));
}

}  // namespace QV::Host
