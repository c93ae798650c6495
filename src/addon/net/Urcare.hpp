#pragma once
// The upload to the planning platform as the guide and the palettes see it: a snapshot of the
// state and the answers a user gives. The upload service implements this interface; the palette
// router, the guide and the assistant's commands hold it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/net/urcare/LucrariNimbara.hpp"
#include "addon/net/urcare/StareUrcare.hpp"
#include "core/Error.hpp"

namespace QV::Addon::Svc {

// The answer of `IUrcareGhid::stare`.
struct VedereUrcare {
    Core::Nimbara::StareUrcare stare;
    std::optional<Core::Nimbara::LucrareaAleasa> lucrare;  // absent while no job list is loaded
    bool intrebareCopie = false;
    std::uint64_t stergeriOprite = 0;                   // while the deletions question waits
    std::optional<Core::Nimbara::ElementRespins> refuz;  // in OpritDeServer only
};

// The answer to the question a copied project raises.
enum class RaspunsCopie : std::int32_t {
    Continua = 0,  // this place uploads into the same plan
    PlanNou = 1,   // this place starts a new plan
    NuUrca = 2,    // this place does not upload
};

// The answer of `lucrari` and `planning`. `cod` is an answer code of the plans service and the
// platform (`Core::GisApi::CodRaspuns`; 0 success), 3 when no plans client can be made.
struct RaspunsLucrari {
    std::int32_t cod = 0;
    std::vector<Core::Nimbara::LucrareNimbara> lucrari;
    std::string id;
    std::optional<Core::Error> eroare;
};

// Every operation returns at once; the slow work it starts runs on the service's worker.
class IUrcareGhid {
public:
    virtual ~IUrcareGhid() = default;
    virtual VedereUrcare stare() const = 0;
    // The pending question about held-back deletions.
    virtual Core::Status raspunde(bool accepta) = 0;
    virtual Core::Status raspunsCopie(RaspunsCopie raspuns) = 0;
    virtual Core::Status opresteUrcarea() = 0;
    virtual Core::Status pornesteUrcarea() = 0;
    virtual RaspunsLucrari lucrari(std::string_view cauta, bool proaspete) = 0;
    virtual Core::Status alegeLucrare(std::string_view idLucrare) = 0;
    virtual RaspunsLucrari planning(std::string_view titlu) = 0;
};

}  // namespace QV::Addon::Svc
