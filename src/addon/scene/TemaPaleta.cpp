#include "addon/scene/TemaPaleta.hpp"

#include <array>

#include "api/Drawing.hpp"

namespace QV::AcBridge {

namespace {

using Membru = Culoare TemaPaleta::*;

constexpr std::array<Membru, TemaPaleta::kNumarCulori> kOrdine{
    &TemaPaleta::fundal,
    &TemaPaleta::suprafata,
    &TemaPaleta::margine,
    &TemaPaleta::separator,
    &TemaPaleta::text,
    &TemaPaleta::textSecundar,
    &TemaPaleta::textEstompat,
    &TemaPaleta::umplereTare,
    &TemaPaleta::umplereTareApasata,
    &TemaPaleta::textPeUmplereTare,
    &TemaPaleta::umplereSubCursor,
    &TemaPaleta::textCamp,
    &TemaPaleta::textCampSecundar,
    &TemaPaleta::fundalCamp,
    &TemaPaleta::umplereInactiva,
    &TemaPaleta::succes,
    &TemaPaleta::fundalSucces,
    &TemaPaleta::eroare,
    &TemaPaleta::fundalEroare,
    &TemaPaleta::textInactiv,
    &TemaPaleta::umbraCard,
    &TemaPaleta::avertizare,
    &TemaPaleta::fundalAvertizare,
    &TemaPaleta::contrast,
    &TemaPaleta::contrastSecundar,
    &TemaPaleta::invers,
    &TemaPaleta::fundalPanou,
    &TemaPaleta::fundalMedia,
    &TemaPaleta::suprafataMedia,
    &TemaPaleta::suprafataMediaRidicata,
    &TemaPaleta::margineMedia,
    &TemaPaleta::textMedia,
    &TemaPaleta::textMediaSecundar,
    &TemaPaleta::butonMedia,
    &TemaPaleta::fundalEticheta,
    &TemaPaleta::textEticheta,
    &TemaPaleta::verdeMedia,
    &TemaPaleta::galbenMedia,
    &TemaPaleta::rosuMedia,
    &TemaPaleta::fundalCard,
    &TemaPaleta::fundalNota,
    &TemaPaleta::textNota,
};

}  // namespace

const Culoare& TemaPaleta::operator[](std::size_t i) const { return this->*kOrdine[i]; }

TemaPaleta TemaIntunecata() {
    return TemaPaleta{
        {43,44,46},
        {51,52,55},
        {91,93,97},
        {66,68,71},
        {236,237,238},
        {180,182,185},
        {168,170,174},
        {230,231,232},
        {201,202,204},
        {28,29,31},
        {60,62,66},
        {236,237,238},
        {180,182,185},
        {58,59,62},
        {69,71,75},
        {95,201,140},
        {31,58,43},
        {242,123,123},
        {70,37,37},
        {116,118,122},
        {24,25,27},
        {227,168,87},
        {122,90,42},
        {255,255,255},
        {224,225,227},
        {23,23,23},
        {27,28,31},
        {19,20,22},
        {38,40,44},
        {51,54,59},
        {56,59,64},
        {236,236,237},
        {169,173,179},
        {68,71,77},
        {255,255,255},
        {23,23,23},
        {47,191,107},
        {227,179,65},
        {242,123,123},
        {30,30,30},
        {59,48,32},
        {235,200,143},
    };
}

TemaPaleta TemaLuminoasa() {
    return TemaPaleta{
        {255,255,255},
        {255,255,255},
        {198,199,199},
        {227,228,226},
        {28,29,31},
        {95,96,98},
        {98,99,102},
        {61,64,60},
        {38,40,38},
        {255,255,255},
        {239,240,239},
        {28,29,31},
        {95,96,98},
        {243,243,243},
        {230,231,230},
        {26,110,62},
        {228,243,234},
        {180,30,30},
        {251,233,233},
        {163,164,166},
        {212,213,214},
        {160,94,0},
        {231,196,143},
        {23,23,23},
        {46,46,46},
        {255,255,255},
        {246,246,245},
        {19,20,22},
        {38,40,44},
        {51,54,59},
        {56,59,64},
        {236,236,237},
        {169,173,179},
        {68,71,77},
        {255,255,255},
        {23,23,23},
        {47,191,107},
        {227,179,65},
        {242,123,123},
        {255,255,255},
        {251,243,230},
        {107,67,0},
    };
}

TemaPaleta TemaCurenta() { return Host::isDarkMode() ? TemaIntunecata() : TemaLuminoasa(); }

}  // namespace QV::AcBridge
