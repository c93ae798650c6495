#include "addon/cursor/SfatUrmarire.hpp"

#include <algorithm>
#include <cmath>

#include "addon/scene/MasurareText.hpp"

namespace QV::AcBridge {

namespace {
constexpr std::int32_t kInaltimeRand = 16;
constexpr std::int32_t kBordura = 3;
}  // namespace

bool SfatInMemorie::Creeaza(std::int32_t proprietar) {
    exista_ = true;
    proprietar_ = proprietar;
    return true;
}

std::int32_t SfatInMemorie::SeteazaText(std::string_view text) {
    text_ = std::string(text);
    float latime = 0;
    std::int32_t randuri = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t sfarsit = text.find('\n', start);
        const std::string_view rand = text.substr(start, sfarsit == std::string_view::npos ? std::string_view::npos
                                                                                             : sfarsit - start);
        latime = std::max(latime, EstimeazaLatimea(rand, FontPaleta::Normal));
        ++randuri;
        if (sfarsit == std::string_view::npos) break;
        start = sfarsit + 1;
    }
    r_.latime = static_cast<std::int32_t>(std::ceil(latime)) + 2 * kBordura;
    r_.inaltime = randuri * kInaltimeRand + 2 * kBordura;
    return r_.inaltime;
}

void SfatInMemorie::ArataLa(std::int32_t x, std::int32_t y) {
    r_.x = x;
    r_.y = y;
    vizibil_ = true;
}

}  // namespace QV::AcBridge
