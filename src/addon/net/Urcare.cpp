#include "addon/net/Urcare.hpp"

namespace QV::Core::Nimbara {

const char* NumeStareUrcare(FelUrcare fel) {
    switch (fel) {
        case FelUrcare::Nimic: return "Nimic";
        case FelUrcare::LaZi: return "LaZi";
        case FelUrcare::Urca: return "Urca";
        case FelUrcare::FaraLegatura: return "FaraLegatura";
        case FelUrcare::Neconectat: return "Neconectat";
        case FelUrcare::AddonVechi: return "AddonVechi";
        case FelUrcare::OpritDeTine: return "OpritDeTine";
        case FelUrcare::OpritDeBirou: return "OpritDeBirou";
        case FelUrcare::OpritDeServer: return "OpritDeServer";
        case FelUrcare::ScosDeColeg: return "ScosDeColeg";
        case FelUrcare::Intrebare: return "Intrebare";
        case FelUrcare::NuPrimeste: return "NuPrimeste";
    }
    return "?";
}

}  // namespace QV::Core::Nimbara
