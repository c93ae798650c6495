#pragma once
// The GDL scripts of the vehicle-path library part and the fingerprint that tells whether a part
// stored in a project is current. The scripts are the same for both wordings.

#include <cstdint>
#include <string>

namespace QV::Traseu {

std::string Script2D();
std::string Script3D();

// FNV-1a (32 bits) of the 2D script, "\n", the 3D script, "\n" and the wording's parameter script,
// kept to 31 bits so it fits a GDL integer; never 0.
std::uint32_t AmprentaScripturi(int varianta);

}  // namespace QV::Traseu
