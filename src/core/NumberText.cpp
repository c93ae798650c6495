#include "core/NumberText.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace QV::AcBridge {

namespace {

std::string cuPuncteIntreMii(std::int64_t i) {
    const std::string cifre = std::to_string(i);
    std::string out;
    out.reserve(cifre.size() + cifre.size() / 3);
    const std::size_t n = cifre.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0 && (n - k) % 3 == 0) out += '.';
        out += cifre[k];
    }
    return out;
}

}  // namespace

std::string FormateazaNumar(double x, int zecimale) {
    const bool negativ = x < 0;  // -0.0 is not negative
    const double a = std::fabs(x);
    const int d = zecimale > 0 ? zecimale : 0;
    const double s = std::pow(10.0, d);
    const double r = std::floor(s * a + 0.5);

    // Outside the domain (not finite, or too large for 64 bits) the conversions below would be
    // undefined; clamp so the call stays safe.
    constexpr double kMax = 9223372036854775808.0;  // 2^63, the first value that does not fit
    const auto laInt64 = [](double v) -> std::int64_t {
        if (!(v >= 0)) return 0;
        if (v >= kMax) return INT64_MAX;
        return static_cast<std::int64_t>(v);
    };
    const std::int64_t i = laInt64(r / s);
    // A clamped integer part keeps no decimals: r - i·s would be the whole excess, not a fraction.
    const std::int64_t f = r / s >= kMax ? 0 : laInt64(r - static_cast<double>(i) * s);

    std::string out;
    if (negativ && (i != 0 || f != 0)) out += '-';
    out += cuPuncteIntreMii(i);
    if (d > 0) {
        std::string fr = std::to_string(f);
        if (fr.size() < static_cast<std::size_t>(d)) fr.insert(0, static_cast<std::size_t>(d) - fr.size(), '0');
        out += ',';
        out += fr;
    }
    return out;
}

std::string CuNumar(std::uint64_t n, std::string_view singular, std::string_view plural) {
    std::string out;
    if (n == 1) {
        out = "1 ";
        out += singular;
        return out;
    }
    out = FormateazaNumar(static_cast<double>(n), 0);
    const std::uint64_t rest = n % 100;
    out += (n >= 20 && (rest == 0 || rest >= 20)) ? " de " : " ";
    out += plural;
    return out;
}

std::string CuNumar(std::uint64_t n, const Limba::FormeSubstantiv& forme) {
    return CuNumar(n, forme.roSingular, forme.roPlural);
}

}  // namespace QV::AcBridge
