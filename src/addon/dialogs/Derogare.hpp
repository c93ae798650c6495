#pragma once
// A hand-over with derogation: why the package is written although blockers remain, and who asked.

#include <string>

namespace QV::AcBridge {

struct Derogare {
    std::string motiv;
    std::string autor;
};

}  // namespace QV::AcBridge
