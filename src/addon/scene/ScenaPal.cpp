#include "addon/scene/ScenaPal.hpp"

namespace QV::AcBridge {

const ZonaScena* ScenaPal::Zona(const ScenaPal& scena, std::string_view cheie) {
    for (const auto& z : scena.zone) {
        if (z.cheie == cheie) return &z;
    }
    return nullptr;
}

bool DreptunghiContine(const Dreptunghi& d, float x, float y) {
    return x >= d.x && x < d.x + d.latime && y >= d.y && y < d.y + d.inaltime;
}

std::optional<std::string> ZonaLaPunct(const ScenaPal& scena, float x, float y) {
    for (auto it = scena.zone.rbegin(); it != scena.zone.rend(); ++it) {
        if (!it->tinta || !DreptunghiContine(it->dreptunghi, x, y)) continue;
        if (!it->activ) return std::nullopt;
        return it->cheie;
    }
    return std::nullopt;
}

}  // namespace QV::AcBridge
