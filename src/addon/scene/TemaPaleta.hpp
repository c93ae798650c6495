#pragma once
// The colour themes of the custom-drawn palettes: 42 colours in a fixed order, a dark and a light
// set. Colours 27 to 38 are alike in both sets: they serve palettes that always show a dark media
// surface. A palette copies the current theme once, when it is created.

#include <cstddef>

#include "addon/scene/ScenaPal.hpp"

namespace QV::AcBridge {

struct TemaPaleta {
    Culoare fundal;                    // 0
    Culoare suprafata;                 // 1
    Culoare margine;                   // 2
    Culoare separator;                 // 3
    Culoare text;                      // 4
    Culoare textSecundar;              // 5
    Culoare textEstompat;              // 6
    Culoare umplereTare;               // 7
    Culoare umplereTareApasata;        // 8
    Culoare textPeUmplereTare;         // 9
    Culoare umplereSubCursor;          // 10
    Culoare textCamp;                  // 11
    Culoare textCampSecundar;          // 12
    Culoare fundalCamp;                // 13
    Culoare umplereInactiva;           // 14
    Culoare succes;                    // 15
    Culoare fundalSucces;              // 16
    Culoare eroare;                    // 17
    Culoare fundalEroare;              // 18
    Culoare textInactiv;               // 19
    Culoare umbraCard;                 // 20
    Culoare avertizare;                // 21
    Culoare fundalAvertizare;          // 22
    Culoare contrast;                  // 23
    Culoare contrastSecundar;          // 24
    Culoare invers;                    // 25
    Culoare fundalPanou;               // 26
    Culoare fundalMedia;               // 27
    Culoare suprafataMedia;            // 28
    Culoare suprafataMediaRidicata;    // 29
    Culoare margineMedia;              // 30
    Culoare textMedia;                 // 31
    Culoare textMediaSecundar;         // 32
    Culoare butonMedia;                // 33
    Culoare fundalEticheta;            // 34
    Culoare textEticheta;              // 35
    Culoare verdeMedia;                // 36
    Culoare galbenMedia;               // 37
    Culoare rosuMedia;                 // 38
    Culoare fundalCard;                // 39
    Culoare fundalNota;                // 40
    Culoare textNota;                  // 41

    static constexpr std::size_t kNumarCulori = 42;
    // The colour at its place in the order above; `i` must be below kNumarCulori.
    const Culoare& operator[](std::size_t i) const;
    friend bool operator==(const TemaPaleta&, const TemaPaleta&) = default;
};

TemaPaleta TemaIntunecata();
TemaPaleta TemaLuminoasa();
// The dark set while the host shows its dark theme, else the light set; asked anew on each call.
TemaPaleta TemaCurenta();

}  // namespace QV::AcBridge
