#pragma once
// What a custom-drawn palette shows, as data: a content size, drawing elements in painting order
// and hit zones addressed by key. Palettes rebuild the whole scene from their state on every
// change (hover and press included) and hand it to the renderer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QV::AcBridge {

struct Culoare {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Culoare&, const Culoare&) = default;
};

// Canvas pixels, origin top left, y downwards.
struct Dreptunghi {
    float x = 0, y = 0, latime = 0, inaltime = 0;
    friend bool operator==(const Dreptunghi&, const Dreptunghi&) = default;
};

struct PunctF {
    float x = 0, y = 0;
    friend bool operator==(const PunctF&, const PunctF&) = default;
};

// Stored as a plain number: a value outside the list is kept and drawn as nothing.
enum class TipElement : std::int32_t {
    Umplere = 0,
    Contur = 1,
    Linie = 2,
    Text = 3,
    Iconita = 4,
    Polilinie = 5,
    Poligon = 6,
    Imagine = 7,
};

// Text styles of a palette; any other value draws and measures as `Normal`.
enum class FontPaleta : std::int32_t {
    Mic = 0,
    MicBold = 1,
    Normal = 2,
    Bold = 3,
    Titlu = 4,  // bold at 1.2 times the size
};

struct ElementScena {
    TipElement tip = TipElement::Umplere;
    Dreptunghi dreptunghi;
    Culoare culoare;
    float raza = 0;
    float grosime = 1;
    std::string text;
    FontPaleta font = FontPaleta::Normal;
    std::int32_t aliniere = 0;  // 0 left, 1 centre, anything else right
    std::int32_t iconita = 0;
    std::vector<PunctF> puncte;
    Culoare culoare2;
    bool areContur = false;
    std::uint8_t alfa = 255;
    std::int32_t imagine = -1;
    Dreptunghi continut;  // an image is fitted to it when its width is positive
    float umbra = 0;
};

struct ZonaScena {
    std::string cheie;
    Dreptunghi dreptunghi;
    bool activ = false;  // reacts to hover and click
    bool tinta = false;  // takes part in hit testing at all
    std::string sfat;    // tooltip; empty for none
};

struct ScenaPal {
    float latime = 0;
    float inaltime = 0;
    std::vector<ElementScena> elemente;  // drawn first to last
    std::vector<ZonaScena> zone;         // the last one added is the topmost
    // Spare room for a palette's own bookkeeping; the shared code only creates and copies them.
    Dreptunghi dreptunghiExtra;
    std::int64_t indexExtra = -1;

    // The first zone whose key equals `cheie` byte for byte.
    static const ZonaScena* Zona(const ScenaPal& scena, std::string_view cheie);
};

// The mouse state of a palette, handed to every scene build. The three flags belong to the
// palettes that set them; the shared code only clears them.
struct MouseGhid {
    std::string subCursor;  // key of the active zone under the cursor
    std::string apasat;     // key of the zone pressed with the left button
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
};

// Left and top edges inside, right and bottom edges outside.
bool DreptunghiContine(const Dreptunghi& d, float x, float y);

// Hit testing as the palettes do it: topmost zone first, only zones with `tinta`; the first zone
// that holds the point decides, and an inactive one hides everything beneath it.
std::optional<std::string> ZonaLaPunct(const ScenaPal& scena, float x, float y);

}  // namespace QV::AcBridge
