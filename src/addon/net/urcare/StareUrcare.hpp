#pragma once
// The vocabulary of the upload's status line: the upload states and their names, the kind of
// every answer of the plans service and the platform, the decision that turns a kind into a state
// with a retry delay, and the status texts in Romanian and English. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QV::Core::GisApi {

// The kind of one exchange with the plans service or the platform. The numbers are the answer
// codes the job answers and the palette router carry; `CodRaspuns` gives the code of a kind
// (`LimitaPlanului` travels as 12, like `Alta`).
enum class FelRaspuns : std::int32_t {
    Ok = 0,
    PlanNecunoscut = 1,
    Retea = 2,
    Neautorizat = 3,
    UrcareOpritaBirou = 6,
    NuExista = 7,
    Disparut = 8,
    AddonPreaVechi = 9,
    PreaDes = 10,
    Indisponibil = 11,
    Alta = 12,
    BiletExpirat = 13,
    ContNecunoscut = 14,
    LimitaPlanului = 15,
};

std::int32_t CodRaspuns(FelRaspuns fel);

}  // namespace QV::Core::GisApi

namespace QV::Core::Nimbara {

// The published upload state. Its state names cross the palette bridge; the numbers leave 4
// unused, as the service's state values always have.
struct StareUrcare {
    enum class Stare : std::int32_t {
        Nimic = 0,
        LaZi = 1,
        Urca = 2,
        FaraLegatura = 3,
        Neconectat = 5,
        AddonVechi = 6,
        OpritDeTine = 7,
        OpritDeBirou = 8,
        OpritDeServer = 9,
        ScosDeColeg = 10,
        Intrebare = 11,
        NuPrimeste = 12,
    };

    Stare fel = Stare::Nimic;
    std::string ora;  // LaZi: the local "%H:%M" of the last pass that ended up to date
    std::uint64_t urcate = 0;
    std::uint64_t total = 0;
    bool estePublic = false;
    friend bool operator==(const StareUrcare&, const StareUrcare&) = default;
};

// An element the plans service refused, with its reason text.
struct ElementRespins {
    std::string id;
    std::string motiv;
    friend bool operator==(const ElementRespins&, const ElementRespins&) = default;
};

struct Decizie {
    StareUrcare::Stare stare = StareUrcare::Stare::Nimic;
    std::optional<std::uint64_t> reincearcaDupaSec;
    bool opreste = false;  // no further pass is scheduled for this plan
    friend bool operator==(const Decizie&, const Decizie&) = default;
};

struct RezultatTrecere {
    StareUrcare::Stare stare = StareUrcare::Stare::Nimic;
    std::uint64_t trimise = 0;
    std::uint64_t total = 0;
    bool stergeriOprite = false;
    std::uint64_t numarStergeriOprite = 0;
    std::optional<std::uint64_t> reincearcaDupaSec;
    bool opreste = false;
    std::optional<ElementRespins> respins;
    // The pass left work that is due now (sentence updates it had to defer): the caller runs the
    // next pass at once. The state is then "Urca" and the delay 0.
    bool maiUrmeaza = false;
    friend bool operator==(const RezultatTrecere&, const RezultatTrecere&) = default;
};

struct TextUrcare {
    std::string rand;
    std::string eticheta;  // the offered action's label; may be empty
    std::string actiune;   // "nimbara:…"; may be empty
    friend bool operator==(const TextUrcare&, const TextUrcare&) = default;
};

// The kind of one exchange: `raspuns` false when the transport got no answer at all.
GisApi::FelRaspuns EroareUrcareDin(bool raspuns, int status, std::string_view corp);

// `incercare`: the consecutive passes that ended without connection, this one included.
Decizie DecizieDupaFel(GisApi::FelRaspuns fel, int incercare);

// `faraLegatura`: the consecutive "FaraLegatura" passes before this one. A present Retry-After
// replaces the decision's delay, also where the decision has none.
RezultatTrecere RezultatDinFel(GisApi::FelRaspuns fel, std::optional<std::int32_t> reincearcaDupaSec,
                               int faraLegatura);

// "?" for a value outside the table.
const char* NumeStareUrcare(StareUrcare::Stare stare);
// Byte for byte, letter case included.
std::optional<StareUrcare::Stare> StareUrcareDinNume(std::string_view nume);

// The Romanian status line and its action; nothing for "Nimic" and "NuPrimeste".
std::optional<TextUrcare> TextStareUrcare(const StareUrcare& stare);
// The English line; empty where the Romanian function gives nothing.
std::string TextStareUrcareEngleza(const StareUrcare& stare);

// 1234567 → "1.234.567".
std::string NumarCuPuncte(std::uint64_t n);

}  // namespace QV::Core::Nimbara
