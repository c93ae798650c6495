#pragma once
// The keys of the rendering service and of the AI model service that the planning platform hands
// a signed-in user: a short-lived ticket from the plans service, then one request to the platform
// the ticket names. The keys are secrets: these functions never log, store or show them, and hand
// them only to their caller. Synchronous, on the caller's thread; nothing is kept between calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"

namespace QV::Addon::Svc {

// `cod`: 0 on success, else the answer code of the failing exchange (`Core::GisApi::CodRaspuns`),
// 3 when no plans client can be made (nobody signed in), 12 for every other failure.
struct CheieAsistentCitita {
    std::int32_t cod = 12;
    std::string cheie;
    std::string model;  // empty when the answer's model failed the checks
    std::string baza;   // an "https://" address; empty when the answer's failed the checks
};

struct CheieRandareCitita {
    std::int32_t cod = 12;
    std::string cheie;
    std::string url;  // empty when the answer's address failed the checks
};

// Null when no client can be made.
using FabricaClientPlanuri = std::function<std::unique_ptr<Core::GisApi::IClientPlanuri>()>;
// Takes the platform's base address named by the ticket.
using FabricaClientNimbara = std::function<std::unique_ptr<Core::GisApi::IClientNimbara>(const std::string& adresa)>;
// The one request made on the platform with the ticket.
using CerereNimbara =
    std::function<Core::GisApi::RaspunsPlan(Core::GisApi::IClientNimbara& client, const Core::GisApi::BiletNimbara& bilet)>;

// A ticket, then `cerere` on a platform client for the ticket's address. A missing plans client
// answers `Neautorizat`; a missing platform maker, a ticket answer without a ticket or no platform
// client for its address answer `Alta`; a failing ticket request answers as it came. Both clients
// are released before returning.
Core::GisApi::RaspunsPlan CereCuBiletNimbara(const FabricaClientPlanuri& clientPlanuri,
                                             const FabricaClientNimbara& clientNimbara, const CerereNimbara& cerere);

CheieAsistentCitita CitesteCheiaAsistentului(const FabricaClientPlanuri& clientPlanuri,
                                             const FabricaClientNimbara& clientNimbara);
CheieRandareCitita CitesteCheiaRandarii(const FabricaClientPlanuri& clientPlanuri,
                                        const FabricaClientNimbara& clientNimbara);

}  // namespace QV::Addon::Svc
