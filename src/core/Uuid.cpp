#include "core/Uuid.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace QV::Core {

namespace {

// The kernel's source needs no shared state, so any thread may call it. A random_device is the
// fallback for a kernel without getrandom.
void fillRandom(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (done == size) return;
    std::random_device device;
    for (std::size_t i = 0; i < size; i += 4) {
        std::uint32_t v = device();
        for (std::size_t k = 0; k < 4 && i + k < size; ++k) out[i + k] = std::uint8_t(v >> (8 * k));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

constexpr bool isDashPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid Uuid::random() {
    Uuid u;
    fillRandom(u.bytes_.data(), u.bytes_.size());
    u.bytes_[6] = std::uint8_t((u.bytes_[6] & 0x0F) | 0x40);
    u.bytes_[8] = std::uint8_t((u.bytes_[8] & 0x3F) | 0x80);
    return u;
}

Uuid Uuid::fromBytes(std::span<const std::uint8_t, 16> bytes) {
    Uuid u;
    std::memcpy(u.bytes_.data(), bytes.data(), 16);
    return u;
}

Result<Uuid> Uuid::parse(std::string_view text) {
    static constexpr const char* where = "Uuid::parse";
    if (text.size() != 36) return fail(ErrorCode::Parse, "UUID must be the 36-char canonical form", where);
    for (std::size_t i = 0; i < 36; ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return fail(ErrorCode::Parse, "UUID dash expected", where);
        } else if (hexValue(text[i]) < 0) {
            return fail(ErrorCode::Parse, "UUID accepts lowercase canonical hex only", where);
        }
    }
    Uuid u;
    std::size_t b = 0;
    for (std::size_t i = 0; i < 36; i += 2) {
        if (isDashPosition(i)) ++i;
        u.bytes_[b++] = std::uint8_t(hexValue(text[i]) << 4 | hexValue(text[i + 1]));
    }
    return u;
}

std::string Uuid::toString() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        s += digits[bytes_[i] >> 4];
        s += digits[bytes_[i] & 15];
        if (i == 3 || i == 5 || i == 7 || i == 9) s += '-';
    }
    return s;
}

}  // namespace QV::Core

std::size_t std::hash<QV::Core::Uuid>::operator()(const QV::Core::Uuid& u) const noexcept {
    // The bytes are random already; folding them is enough.
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, u.bytes().data(), 8);
    std::memcpy(&b, u.bytes().data() + 8, 8);
    return std::size_t(a ^ (b * 0x9E3779B97F4A7C15ull));
}
