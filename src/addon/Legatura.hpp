#pragma once
// The binding layer between the host and the entry functions: the record of entries the host asks
// for, and the hand-over of the host, which also names the maker of the add-on delegate. Until the
// host has arrived, CheckEnvironment answers 0 and the other entries the host's general error.

#include "api/AddOnAbi.hpp"

namespace QV::Addon {

void CompleteazaExporturi(QvAddOnExports* exports);
void PrimesteGazda(Host::Host* gazda);

}  // namespace QV::Addon
