#pragma once
// The camera, sun and view state of Archicad's 3D window as rendering and films carry them, and
// the small plan geometry the camera writer and the window capture share.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace QV::Core::Randare {

// Degrees, as the render requests and films use them.
struct Soare {
    double azimut = 0;
    double altitudine = 0;
    friend bool operator==(const Soare&, const Soare&) = default;
};

struct Punct3 {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const Punct3&, const Punct3&) = default;
};

// Lengths in model metres; `fov` and `azimut` in degrees; `ruliu` in the host's own unit. The
// perspective fields are zero in a parallel projection, `proiectie` and `matrice` in a perspective.
struct Camera {
    bool perspectiva = true;
    Punct3 pozitie;
    Punct3 tinta;
    double fov = 0;
    double ruliu = 0;
    double azimut = 0;
    double distanta = 0;
    std::int32_t proiectie = -1;
    std::array<double, 12> matrice{};
    Soare soare;
    friend bool operator==(const Camera&, const Camera&) = default;
};

// What a film changes in the 3D view and puts back afterwards. Names and GUIDs are the host's texts.
struct StareVedere {
    std::string filtruGuid;
    std::string filtru;
    std::string suprascriereGuid;
    std::string suprascriere;
    std::int32_t straturiIndex = 0;        // 0: the layers follow no combination
    std::string straturi;
    std::vector<std::string> straturiAscunse;
    std::int32_t structura = -1;
    std::string stil3d;
    std::int32_t optiuniIndex = -1;
    friend bool operator==(const StareVedere&, const StareVedere&) = default;
};

// A captured image in memory: four bytes per pixel in the order blue, green, red, alpha, rows from
// top to bottom with no gap between them (latime × inaltime × 4 bytes).
struct ImagineBgra {
    std::int32_t latime = 0;
    std::int32_t inaltime = 0;
    std::vector<std::uint8_t> pixeli;
};

// A film's frame rate as sample times use it: 1..60 (above 60 gives 60, below 1 gives 1).
std::int32_t CadreLaSecundaValide(std::int32_t cadre);
// The time of frame `index` at `cadre` frames a second (at least 1), in units of 100 ns:
// index × 10,000,000 / cadre in integer arithmetic.
std::int64_t MomentulCadrului(std::int32_t cadre, std::int64_t index);

// Direction of the plan vector from b to a in degrees, [0, 360), 0 along +x; 0 when the points
// are closer than 1 mm in the plan.
double AzimutIntre(const Punct3& a, const Punct3& b);
// Plan distance; heights are ignored.
double DistantaIntre(const Punct3& a, const Punct3& b);
// The height of an image of width w keeping the aspect of sw × sh (16:9 when that is unknown),
// at least 1.
std::int32_t InaltimePentruLatime(std::int32_t sw, std::int32_t sh, std::int32_t w);

}  // namespace QV::Core::Randare
