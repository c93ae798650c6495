#include "addon/net/SetPublicare.hpp"

#include <nlohmann/json.hpp>

#include "zoning/Simbologie.hpp"

namespace QV::Addon::Svc {

const char* const kNumeSetPublicare = "Quorvia Ordinul 1022";
const char* const kNumeVederePublicare = "Quorvia \xC2\xB7 Planul";

AcBridge::IAcHost::CuloriOficiale NumeSetPublicare() {
    AcBridge::IAcHost::CuloriOficiale cerere;
    cerere.numeSet = kNumeSetPublicare;
    cerere.numeVedere = kNumeVederePublicare;
    const Simbologie::PaletaCreioane tabel = Simbologie::TabelCreioane();
    cerere.creioane.reserve(tabel.intrari.size());
    for (const Simbologie::Creion& c : tabel.intrari)
        cerere.creioane.push_back({static_cast<std::int16_t>(c.numar), c.culoare.r, c.culoare.g, c.culoare.b});
    return cerere;
}

nlohmann::json StareSetPublicare(const AcBridge::IAcHost::StareCuloriOficiale& stare) {
    nlohmann::json o = nlohmann::json::object();
    o["numeSet"] = kNumeSetPublicare;
    o["numeVedere"] = kNumeVederePublicare;
    o["setExista"] = stare.setExista;
    o["indexSet"] = stare.indexSet;
    o["creioaneAltfel"] = stare.creioaneAltfel;
    o["vederiCuNumele"] = stare.vederiCuNumele;
    o["vedereLegata"] = stare.vedereLegata;
    o["vedereRamasa"] = stare.vedereRamasa;
    o["setNou"] = stare.setNou;
    o["vedereNoua"] = stare.vedereNoua;
    o["proiectPartajat"] = stare.proiectPartajat;
    return o;
}

}  // namespace QV::Addon::Svc
