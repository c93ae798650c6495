#pragma once
// Filling the parameters of a network object from a placement request.

#include <vector>

#include "acbridge/common/IAcHost.hpp"
#include "api/Values.hpp"

namespace QV::AcBridge {

// Writes nNod, scv, xn and yn; answers how many of the four it found (the two point arrays count
// only when they are arrays holding values). Points are relative to the first one.
int ScrieTraseulRetelei(std::vector<Host::LibParam>& parametri, const IAcHost::Retea& retea);

// Writes the style parameters when the request asks for its options; leaves the rest alone.
void AplicaOptiunileRetelei(std::vector<Host::LibParam>& parametri, const IAcHost::Retea& retea);

}  // namespace QV::AcBridge
