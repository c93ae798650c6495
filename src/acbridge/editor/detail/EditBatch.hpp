#pragma once
// The answers shared by every edit batch.

#include <cstdint>
#include <functional>
#include <string>

#include "acbridge/editor/IProjectEditor.hpp"

namespace QV::AcBridge::detail {

using OpNameAt = std::function<std::string(std::size_t)>;

// Outcomes for ops 0 … `failed`, only the last one failing; nothing counts as applied.
EditResult FailedBatch(std::size_t failed, const std::string& message, const OpNameAt& nameAt);
// Every one of `count` ops applied.
EditResult AppliedBatch(std::size_t count, const OpNameAt& nameAt);

}  // namespace QV::AcBridge::detail
