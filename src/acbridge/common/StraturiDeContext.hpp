#pragma once
// The process-wide set of context-layer indices. The element store marks every context layer it
// hands out and unmarks every add-on layer; the observer hub ignores notifications of elements on
// marked layers and empties the set when a project is created or opened. Main thread only.

#include <cstdint>

namespace QV::AcBridge::StraturiDeContext {

void marcheaza(std::int32_t layerIndex);
void demarcheaza(std::int32_t layerIndex);
bool esteMarcat(std::int32_t layerIndex);
void goleste();

}  // namespace QV::AcBridge::StraturiDeContext
