#include "addon/scene/Iconite.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace QV::AcBridge {

namespace {

// Single precision, as the icons were designed.
constexpr float kPi = 3.1415927f;
constexpr float kDoiPi = 6.2831855f;

using Linie = std::vector<PunctF>;

Linie linie(std::initializer_list<PunctF> p) { return Linie(p); }

Linie cerc(float cx, float cy, float r) {
    Linie l;
    l.reserve(21);
    for (int k = 0; k <= 20; ++k) {
        const float a = kDoiPi * static_cast<float>(k) / 20.0f;
        l.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return l;
}

Linie dreptunghi(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

Linie bezier(PunctF a, PunctF b, PunctF c, PunctF d) {
    Linie l;
    l.reserve(17);
    for (int k = 0; k <= 16; ++k) {
        const float t = static_cast<float>(k) / 16.0f;
        const float u = 1 - t;
        const float wa = u * u * u, wb = 3 * u * u * t, wc = 3 * u * t * t, wd = t * t * t;
        l.push_back({wa * a.x + wb * b.x + wc * c.x + wd * d.x, wa * a.y + wb * b.y + wc * c.y + wd * d.y});
    }
    return l;
}

void adaugaIntrerupta(FormaIconita& forma, const Linie& l) {
    for (auto& bucata : detail::Intrerupta(l)) forma.push_back(std::move(bucata));
}

// Icons drawn on a 24-pixel grid come back to unit coordinates.
FormaIconita dinGrila(FormaIconita forma) {
    for (auto& l : forma) {
        for (auto& p : l) {
            p.x /= 24.0f;
            p.y /= 24.0f;
        }
    }
    return forma;
}

FormaIconita stea() {
    Linie l;
    for (int k = 0; k <= 10; ++k) {
        const float a = static_cast<float>(k) * kPi / 5.0f - kPi / 2.0f;
        const float r = k % 2 == 0 ? 0.46f : 0.2f;
        l.push_back({0.5f + r * std::cos(a), 0.52f + r * std::sin(a)});
    }
    return {l};
}

FormaIconita ramaRotunjita() {
    const PunctF centre[4] = {{16.5f, 7.5f}, {7.5f, 7.5f}, {7.5f, 16.5f}, {16.5f, 16.5f}};
    Linie rama;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const float a = -static_cast<float>(i) * kPi / 2.0f - static_cast<float>(j) * kPi / 8.0f;
            rama.push_back({centre[i].x + 3.5f * std::cos(a), centre[i].y + 3.5f * std::sin(a)});
        }
    }
    rama.push_back(rama.front());
    FormaIconita forma{dreptunghi(8.5f, 8.5f, 15.5f, 15.5f)};
    adaugaIntrerupta(forma, rama);
    return dinGrila(std::move(forma));
}

}  // namespace

namespace detail {

FormaIconita Intrerupta(const std::vector<PunctF>& puncte) {
    constexpr double kLiniuta = 1.6, kPerioada = 3.8, kEps = 1e-9;
    FormaIconita liniute;
    Linie curenta;
    double faza = 0;
    for (std::size_t i = 1; i < puncte.size(); ++i) {
        const PunctF a = puncte[i - 1], b = puncte[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double lungime = std::hypot(dx, dy);
        auto punct = [&](double t) {
            const double f = t / lungime;
            return PunctF{static_cast<float>(a.x + dx * f), static_cast<float>(a.y + dy * f)};
        };
        double t = 0;
        while (lungime - t > kEps) {
            if (faza < kLiniuta) {
                if (curenta.empty()) curenta.push_back(punct(t));
                const double pas = std::min(kLiniuta - faza, lungime - t);
                t += pas;
                faza += pas;
                curenta.push_back(punct(t));
                if (faza >= kLiniuta - kEps) {
                    liniute.push_back(std::move(curenta));
                    curenta.clear();
                    faza = kLiniuta;
                }
            } else {
                const double pas = std::min(kPerioada - faza, lungime - t);
                t += pas;
                faza += pas;
                if (faza >= kPerioada - kEps) faza = 0;
            }
        }
    }
    if (curenta.size() >= 2) liniute.push_back(std::move(curenta));
    return liniute;
}

}  // namespace detail

FormaIconita FormaIconitei(std::int32_t iconita) {
    switch (iconita) {
        case 0: return {linie({{0.18f, 0.54f}, {0.42f, 0.76f}, {0.84f, 0.28f}})};
        case 1:
            return {linie({{0.5f, 0.1f}, {0.92f, 0.86f}, {0.08f, 0.86f}, {0.5f, 0.1f}}),
                    linie({{0.5f, 0.38f}, {0.5f, 0.6f}}), linie({{0.5f, 0.72f}, {0.5f, 0.74f}})};
        case 2:
            return {dreptunghi(0.22f, 0.46f, 0.78f, 0.88f),
                    linie({{0.32f, 0.46f}, {0.32f, 0.3f}, {0.4f, 0.16f}, {0.5f, 0.12f}, {0.6f, 0.16f}, {0.68f, 0.3f},
                           {0.68f, 0.46f}})};
        case 3: return {cerc(0.5f, 0.5f, 0.3f)};
        case 4: return {linie({{0.18f, 0.34f}, {0.5f, 0.66f}, {0.82f, 0.34f}})};
        case 5: return {linie({{0.18f, 0.66f}, {0.5f, 0.34f}, {0.82f, 0.66f}})};
        case 6: return {linie({{0.34f, 0.18f}, {0.66f, 0.5f}, {0.34f, 0.82f}})};
        case 7: return {linie({{0.125f, 0.75f}, {0.875f, 0.75f}})};
        case 8: return {linie({{0.125f, 0.375f}, {0.875f, 0.375f}})};
        case 9: return {linie({{0.5f, 0.75f}, {0.5f, 0.1875f}})};
        case 10: return {linie({{0.66f, 0.18f}, {0.34f, 0.5f}, {0.66f, 0.82f}})};
        case 11: return stea();
        case 12:
            return {cerc(0.42f, 0.42f, 0.27f), linie({{0.62f, 0.62f}, {0.9f, 0.9f}}),
                    linie({{0.42f, 0.28f}, {0.42f, 0.56f}}), linie({{0.28f, 0.42f}, {0.56f, 0.42f}})};
        case 13:
            return {dreptunghi(0.12f, 0.18f, 0.88f, 0.82f), linie({{0.3f, 0.18f}, {0.3f, 0.82f}}),
                    linie({{0.7f, 0.18f}, {0.7f, 0.82f}})};
        case 14:
            return {linie({{0.5f, 0.14f}, {0.5f, 0.64f}}), linie({{0.3f, 0.46f}, {0.5f, 0.66f}, {0.7f, 0.46f}}),
                    linie({{0.18f, 0.84f}, {0.82f, 0.84f}})};
        case 15:
            return {linie({{0.4f, 0.28f}, {0.18f, 0.5f}, {0.4f, 0.72f}}),
                    linie({{0.6f, 0.28f}, {0.82f, 0.5f}, {0.6f, 0.72f}})};
        case 16:
            return {linie({{0.18f, 0.5f}, {0.82f, 0.5f}}), linie({{0.56f, 0.24f}, {0.82f, 0.5f}, {0.56f, 0.76f}})};
        case 17: return {dreptunghi(0.25f, 0.25f, 0.75f, 0.75f)};
        case 18: return {linie({{0.5f, 0.2f}, {0.5f, 0.8f}}), linie({{0.2f, 0.5f}, {0.8f, 0.5f}})};
        case 19:
            return {linie({{0.16f, 0.84f}, {0.24f, 0.6f}, {0.68f, 0.16f}, {0.84f, 0.32f}, {0.4f, 0.76f}, {0.16f, 0.84f}}),
                    linie({{0.58f, 0.26f}, {0.74f, 0.42f}})};
        case 20:
            return {linie({{0.12f, 0.24f}, {0.38f, 0.14f}, {0.62f, 0.24f}, {0.88f, 0.14f}, {0.88f, 0.76f},
                           {0.62f, 0.86f}, {0.38f, 0.76f}, {0.12f, 0.86f}, {0.12f, 0.24f}}),
                    linie({{0.38f, 0.14f}, {0.38f, 0.76f}}), linie({{0.62f, 0.24f}, {0.62f, 0.86f}})};
        case 21:
            return {cerc(0.5f, 0.5f, 0.333f), linie({{0.5f, 0.3125f}, {0.5f, 0.5f}, {0.625f, 0.5833f}})};
        case 22:
            return {linie({{0.5f, 0.79f}, {0.5f, 0.21f}}), linie({{0.25f, 0.46f}, {0.5f, 0.21f}, {0.75f, 0.46f}})};
        case 23: {
            FormaIconita f{linie({{3.5f, 7.5f}, {10, 7.5f}, {10, 4.5f}, {20.5f, 4.5f}, {20.5f, 15}, {13, 15},
                                  {13, 19.5f}, {3.5f, 19.5f}, {3.5f, 7.5f}})};
            adaugaIntrerupta(f, linie({{10, 7.5f}, {10, 15}, {13, 15}}));
            return dinGrila(std::move(f));
        }
        case 24: return dinGrila({dreptunghi(4, 6.5f, 20, 17.5f), linie({{8, 21}, {16, 3}})});
        case 25:
            return dinGrila({dreptunghi(3.5f, 7, 12, 17), linie({{20.5f, 3}, {20.5f, 21}}),
                             linie({{13.5f, 12}, {18, 12}}), linie({{16, 9.6f}, {18.4f, 12}, {16, 14.4f}})});
        case 26:
            return dinGrila({dreptunghi(3.5f, 5.5f, 20.5f, 18.5f), linie({{10, 2.5f}, {10, 21.5f}}),
                             linie({{14, 2.5f}, {14, 21.5f}})});
        case 27: {
            FormaIconita f{bezier({3, 15.5f}, {7.5f, 8.5f}, {12, 14.5f}, {21, 7})};
            adaugaIntrerupta(f, bezier({3, 11.5f}, {7.5f, 4.5f}, {12, 10.5f}, {21, 3}));
            adaugaIntrerupta(f, bezier({3, 19.5f}, {7.5f, 12.5f}, {12, 18.5f}, {21, 11}));
            return dinGrila(std::move(f));
        }
        case 28: return ramaRotunjita();
        case 29: return {linie({{0.2f, 0.5f}, {0.8f, 0.5f}})};
        case 30:
            return {linie({{0.18f, 0.28f}, {0.82f, 0.28f}}), linie({{0.18f, 0.5f}, {0.82f, 0.5f}}),
                    linie({{0.18f, 0.72f}, {0.6f, 0.72f}})};
        case 31: return {linie({{0.22f, 0.22f}, {0.78f, 0.78f}}), linie({{0.78f, 0.22f}, {0.22f, 0.78f}})};
        case 32:
            return {linie({{0.12f, 0.32f}, {0.88f, 0.32f}}), linie({{0.64f, 0.16f}, {0.64f, 0.48f}}),
                    linie({{0.12f, 0.68f}, {0.88f, 0.68f}}), linie({{0.36f, 0.52f}, {0.36f, 0.84f}})};
        default: return {};
    }
}

}  // namespace QV::AcBridge
