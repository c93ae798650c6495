#pragma once
// The coordinate inventory of the one parcel selected in the plan: its corner points in Stereo
// 70 with side lengths, area and perimeter, drawn beside the parcel as point markers and a
// coordinate table in one undo step, with the area, perimeter and point count written into the
// parcel's properties, and handed back with the CSV text and its proposed file name.
// Main thread only; no state between calls.

#include <cstdint>
#include <string>

#include "core/Error.hpp"
#include "core/ReprojectFn.hpp"

namespace QV::AcBridge {
class IAcHost;
class IElementStore;
class IGeoRef;
class IPropertyWriter;
}  // namespace QV::AcBridge

namespace QV::Addon::Svc {

struct InventarRezultat {
    std::uint32_t puncte = 0;
    double suprafataMp = 0;
    double perimetruM = 0;
    double suprafataIntreagaMp = 0;
    double perimetruIntregM = 0;
    double suprafataRegistruMp = 0;  // "arie_mp", 0 when absent
    std::uint32_t elementeDesenate = 0;
    bool grupat = false;
    std::uint32_t proprietati = 0;   // property values written, 0 when that write failed
    std::string refCadastrala;
    std::string csv;
    std::string numeFisier;
    std::uint32_t contururiInterioare = 0;
    std::uint32_t corpuri = 0;
    bool tabelDesenat = false;
    std::uint32_t capacitateTabel = 0;
};

class InventarService {
public:
    // `reproiectare` moves points between CRSs (EPSG:3844 to EPSG:4326) for the check that the
    // plan lies in Stereo 70; empty: a transformer of the service's own.
    InventarService(AcBridge::IAcHost& host, AcBridge::IElementStore& elements, AcBridge::IGeoRef& geoRef,
                    AcBridge::IPropertyWriter& properties, Core::Geom::ReprojectFn reproiectare = {});

    // Errors carry the context "InventarService": code 9 nothing selected, code 12 several
    // elements, an outline the inventory refuses, or a first point outside the area where
    // Stereo 70 is defined (nothing is drawn then); host failures unchanged.
    Core::Result<InventarRezultat> pentruSelectie();

private:
    AcBridge::IAcHost& host_;
    AcBridge::IElementStore& elements_;
    AcBridge::IGeoRef& geoRef_;
    AcBridge::IPropertyWriter& properties_;
    Core::Geom::ReprojectFn reproiectare_;
};

// Whether a Stereo 70 point (x east, y north) lies inside the area of use PROJ gives for
// EPSG:3844, its position on the globe found through `reproiectare`. False when the point cannot
// be placed on the globe.
bool InAriaStereo70(Core::Geom::Point punct, const Core::Geom::ReprojectFn& reproiectare);

}  // namespace QV::Addon::Svc
