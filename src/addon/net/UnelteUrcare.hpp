#pragma once
// The assistant's two upload commands: "UrcareNimbaraStare" reads the upload's state (and, with a
// "search", the office's jobs); "UrcareNimbara" makes one of the user's clicks on it. Both answer
// {"ok": true, "data": …} or an error envelope, and work on the upload service as the user does;
// without one they answer that this build has none. Main thread.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/net/Urcare.hpp"

namespace QV::Addon::Svc {

// The upload status object of a snapshot; the sentences that describe it are appended to
// `propozitii`.
nlohmann::json StareUrcareJson(const VedereUrcare& vedere, std::vector<std::string>& propozitii);
nlohmann::json LucrariJson(const std::vector<Core::Nimbara::LucrareNimbara>& lucrari);

nlohmann::json UnealtaLucrari(IUrcareGhid* urcare, const nlohmann::json& argumente);
nlohmann::json UnealtaUrcare(IUrcareGhid* urcare, const nlohmann::json& argumente);

}  // namespace QV::Addon::Svc
