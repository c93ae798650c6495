#include "core/Limba.hpp"

#include "core/NumberText.hpp"

#include <atomic>

namespace QV::Limba {

namespace {

// Written on the main thread, read from any thread while texts are built: an atomic keeps the
// cross-thread reads well defined at no real cost.
std::atomic<int> gLimba{kRomana};

std::string schimbaSeparatorii(std::string text) {
    for (char& c : text) {
        if (c == '.')
            c = ',';
        else if (c == ',')
            c = '.';
    }
    return text;
}

}  // namespace

int Curenta() { return gLimba.load(std::memory_order_relaxed); }

void Seteaza(int limba) { gLimba.store(limba == kEngleza ? kEngleza : kRomana, std::memory_order_relaxed); }

std::string Numar(double x, int zecimale) {
    std::string text = AcBridge::FormateazaNumar(x, zecimale);
    return Curenta() == kEngleza ? schimbaSeparatorii(std::move(text)) : text;
}

std::string NumarSiCuvant(std::uint64_t n, const FormeSubstantiv& forme) {
    if (Curenta() != kEngleza) return AcBridge::CuNumar(n, forme);
    std::string out = schimbaSeparatorii(AcBridge::FormateazaNumar(static_cast<double>(n), 0));
    out += ' ';
    out += n == 1 ? forme.enSingular : forme.enPlural;
    return out;
}

}  // namespace QV::Limba
