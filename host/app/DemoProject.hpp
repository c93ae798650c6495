#pragma once
// The demo project a new user sees: a Stereo 70 survey point in Bucharest, the add-on's layers,
// a street front of parcels with their cadastral numbers and the functional zones around them.

#include "api/Codes.hpp"

namespace QV::Host {

class Host;

// Fills a new, empty project in one undo step.
Code fillDemoProject(Host& host);

}  // namespace QV::Host
