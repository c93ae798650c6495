#include "addon/TabelUnelte.hpp"

#include <algorithm>

namespace QV::Addon {

namespace {

std::bitset<16> flags(std::initializer_list<std::size_t> bits) {
    std::bitset<16> b;
    for (std::size_t i : bits) b.set(i);
    return b;
}

const std::array<RandUnealta, 17>& Tabel() {
    static const std::array<RandUnealta, 17> tabel = {{
        {0, 32425, 1, {}, {}, {"Adu parcela din Nimbara", "Bring a parcel from Nimbara"}, flags({2})},
        {0, 32427, 2, {}, {}, {"Tabel de coordonate pentru parcela selectată", "Coordinate table of the selected parcel"},
         flags({2})},
        {0, 32421, 3, {}, {}, {"Import fișier (GeoPackage sau DXF)", "Import a file (GeoPackage or DXF)"}, flags({2})},
        {0, 32429, 4, {}, {}, {"Export (DXF sau GeoPackage)", "Export (DXF or GeoPackage)"}, flags({2})},
        {0, 32420, 5, {}, {},
         {"Cotă Stereo 70: cotă măsurată din originea planului",
          "Stereo 70 coordinates measured from the origin of the plan"},
         flags({2})},
        {1, 32438, 6, {}, {},
         {"Caroiaj Stereo 70: cruci la coordonate rotunde peste tot ce ai adus; se reașază singur când schimbi "
          "scara; săgeata alege pasul (25-500 m)",
          "Stereo 70 grid of crosses at round coordinates over everything you brought in. It rearranges itself "
          "when you change the scale, and the arrow chooses the step (25-500 m)"},
         flags({2})},
        {1, 32445, 12, {}, {},
         {"Zone și linii: combină, taie, coridoare și benzi de protecție",
          "Zones and lines to combine, cut, and draw corridors and protection strips"},
         flags({2, 3, 4})},
        {0, 32446, 13, {}, {},
         {"Semnare: trimite planșele la semnat prin Nimbara", "Signing sends the sheets for signature through Nimbara"},
         flags({2})},
        {1, 32432, 7, {}, {"Spune ce e", "Classify"}, {"Spune ce e zona desenată", "Classify the drawn zone"},
         flags({2, 0, 3})},
        {0, 32441, 9, {}, {},
         {"Pas cu pas: cei 9 pași, de la plan la predare", "Step by step, the 9 steps from the plan to handover"},
         flags({2, 3})},
        {0, 32440, 8, {}, {},
         {"Traseu vehicul: camionul sau autospeciala pe drumul propus, pas cu pas",
          "Vehicle path, the truck or the fire engine along the proposed route, step by step"},
         flags({2, 3})},
        {0, 32443, 10, {}, {}, {"Randare: vederea 3D de acum, randată de AI", "Render the current 3D view with AI"},
         flags({2, 3})},
        {0, 32444, 11, {}, {},
         {"Asistent AI: întreabă despre proiect; schimbă doar ce aprobi",
          "Assistant (AI) for questions about the project. It changes only what you approve"},
         flags({2, 3})},
        {0, 32423, 0, "#/atribute", {}, {"Atribute", "Attributes"}, flags({})},
        {0, 32431, 0, "#/geometrie", {}, {"Unelte de geometrie", "Geometry tools"}, flags({})},
        {0, 32426, 0, "#/validare", {}, {"Verificare", "Check"}, flags({1})},
        {1, 32433, 0, "#/home", {}, {"Mai multe: tot panoul", "More, the whole panel"}, flags({0})},
    }};
    return tabel;
}

constexpr std::array<std::int32_t, 7> kMeniuri = {32503, 32511, 32514, 32516, 32500, 32517, 32520};

}  // namespace

std::span<const RandUnealta> TabelUnelte() { return Tabel(); }

std::span<const std::int32_t> MeniurileBuildului() { return kMeniuri; }

bool UnealtaInBuild(std::int32_t tool) {
    return std::any_of(Tabel().begin(), Tabel().end(),
                       [tool](const RandUnealta& r) { return r.tool == tool && r.flags.test(kFlagInBuild); });
}

bool MeniuInBuild(std::int32_t meniu) {
    return std::find(kMeniuri.begin(), kMeniuri.end(), meniu) != kMeniuri.end();
}

bool IsToolEnabled(std::int32_t kind) {
    switch (kind) {
        case 0: return UnealtaInBuild(7) || MeniuInBuild(32507) || UnealtaInBuild(9);
        case 1: return MeniuInBuild(32501) || UnealtaInBuild(9);
        case 2:
        case 3:
        case 4: return UnealtaInBuild(8);
        case 5:
        case 6: return UnealtaInBuild(9);
        case 7: return MeniuInBuild(32518) || UnealtaInBuild(10);
        case 8: return MeniuInBuild(32519) || UnealtaInBuild(11);
        case 9: return UnealtaInBuild(12);
        case 10: return UnealtaInBuild(13);
        default: return false;
    }
}

}  // namespace QV::Addon
