#pragma once
// The demo project a new user sees: a Stereo 70 survey point in Bucharest, a street front of
// parcels with their cadastral numbers on a context layer, and the functional zones around them
// and the plan's outline on the add-on's template layers, most of them already adopted (they
// carry the add-on's identity), one still to adopt.

#include "api/Codes.hpp"

namespace QV::Host {

class Host;

// The context layer of the parcels; a demo file without it was made by an older version.
inline constexpr const char* kParcelLayer = "QV context · parcele";

// Fills a new, empty project in one undo step.
Code fillDemoProject(Host& host);

}  // namespace QV::Host
