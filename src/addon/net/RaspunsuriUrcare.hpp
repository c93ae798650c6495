#pragma once
// The words of the upload's answers to the assistant: the error envelope and its codes, the user
// texts of those codes, the plan's platform job in one sentence, the question asked before
// elements are taken out of the platform, the wording of an element the plans service refused,
// and the joining of sentences into one message. Every text follows the interface language at the
// moment it is made. Pure functions; none fails.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/net/urcare/LucrariNimbara.hpp"
#include "core/Error.hpp"

namespace QV::Addon::Svc {

// {"ok": false, "error": {"code": cod, "message": mesaj}}.
nlohmann::json EroareUrcareJson(std::string_view cod, std::string_view mesaj);

// 2 "E_NIMBARA_RETEA"; 3, 13 and 14 "E_NIMBARA_CONT"; any other non-zero code "E_NIMBARA_REFUZ".
std::string CodEroarePlatforma(std::int32_t cod);

// The user's text for an error code. `textServiciu` is only used for "E_TEAMWORK_LOCKED", where
// it names the colleague who holds the project record.
std::string MesajEroareUrcare(std::string_view cod, std::string_view textServiciu);

nlohmann::json EroareUrcareDinTip(std::int32_t cod);
// The Teamwork code of the error, else "E_SAVE_FAILED"; for a reservation held by a colleague the
// text names the colleague (the error's `subiect`).
nlohmann::json EroareUrcareDinEroare(const Core::Error& eroare);
// "E_UNAVAILABLE": this build has no upload.
nlohmann::json UrcareIndisponibila();

// The reason worded by its first key, byte for byte; "cannot be read" for any other.
std::string MotivRefuz(std::string_view motiv);
std::string TextLucrare(const Core::Nimbara::LucrareaAleasa& lucrare);
std::string IntrebareStergeri(std::uint64_t n);
// Empty texts are skipped; the others are joined by one blank, each ended by '.' unless it ends
// in '.', '!' or '?'.
std::string UnestePropozitii(const std::vector<std::string>& texte);

}  // namespace QV::Addon::Svc
