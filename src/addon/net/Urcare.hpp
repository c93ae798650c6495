#pragma once
// The upload to the planning platform as the guide and the palettes see it: a state snapshot and
// the answers a user gives. The service itself, its worker loop and its platform client belong to
// the web clients; this is the interface the router holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::Core::Nimbara {

enum class FelUrcare : std::uint8_t {
    Nimic = 0,
    LaZi,
    Urca,
    FaraLegatura,
    Neconectat,
    AddonVechi,
    OpritDeTine,
    OpritDeBirou,
    OpritDeServer,
    ScosDeColeg,
    Intrebare,
    NuPrimeste,
};

// The state's name; "?" for a value outside the enumeration.
const char* NumeStareUrcare(FelUrcare fel);

struct LucrareUrcare {
    std::string id;
    std::string titlu;
    bool propusa = false;
    bool aleasa = false;
    bool stearsa = false;
};

struct RefuzUrcare {
    std::string id;
    std::string motiv;
};

struct StareUrcare {
    FelUrcare fel = FelUrcare::Nimic;
    std::string ora;
    std::uint64_t urcate = 0;
    std::uint64_t total = 0;
    bool estePublic = false;
    std::optional<LucrareUrcare> lucrare;
    bool intrebareCopie = false;
    std::uint64_t stergeriOprite = 0;
    std::optional<RefuzUrcare> refuz;
};

// One platform job in a listing.
struct LucrarePlatforma {
    std::string id;
    std::string titlu;
    std::string localitate;
    bool incheiata = false;
};

}  // namespace QV::Core::Nimbara

namespace QV::Addon::Svc {

class UrcareService {
public:
    // The platform's failure kind of a request (0: none), as the platform client reports it.
    struct ListaLucrari {
        int felEsec = 0;
        std::vector<Core::Nimbara::LucrarePlatforma> lucrari;
    };
    struct LucrareNoua {
        int felEsec = 0;
        Core::Result<std::string> id;
    };

    virtual ~UrcareService() = default;
    virtual Core::Nimbara::StareUrcare stare() const = 0;
    // The pending question about held-back deletions.
    virtual Core::Status raspunde(bool da) = 0;
    // Whether this project is a copy: 0 continue the same plan, 1 a new plan, 2 do not upload.
    virtual Core::Status raspunsCopie(int alegere) = 0;
    virtual Core::Status opresteUrcarea() = 0;
    virtual Core::Status pornesteUrcarea() = 0;
    virtual ListaLucrari lucrari(std::string_view cauta, bool proaspete) = 0;
    virtual Core::Status alegeLucrare(std::string_view id) = 0;
    virtual LucrareNoua planning(std::string_view titlu) = 0;
};

}  // namespace QV::Addon::Svc
