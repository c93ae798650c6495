#pragma once
// The add-on's pen set with the official zone colours and the plan view that shows it, as the
// "culoriOficiale" endpoint asks the host for them and answers their state. Free functions
// without state that cannot fail.

#include <nlohmann/json_fwd.hpp>

#include "acbridge/common/IAcHost.hpp"

namespace QV::Addon::Svc {

// "Quorvia Ordinul 1022".
extern const char* const kNumeSetPublicare;
// "Quorvia · Planul", with U+00B7 between two blanks.
extern const char* const kNumeVederePublicare;

// The fixed request: the two names and every pen of the official pen table, in the table's order.
AcBridge::IAcHost::CuloriOficiale NumeSetPublicare();

// {"numeSet", "numeVedere", then the state's nine fields under their own names}; the names are
// the request's constants, not values read from the project.
nlohmann::json StareSetPublicare(const AcBridge::IAcHost::StareCuloriOficiale& stare);

}  // namespace QV::Addon::Svc
