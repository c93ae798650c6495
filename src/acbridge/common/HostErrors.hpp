#pragma once
// One vocabulary of failures for every host call: a host error code becomes a Core::Error, and a
// failed result goes back to the host as its general error code.

#include <cstdint>
#include <string_view>

#include "core/Error.hpp"

namespace QV::AcBridge {

// Host error codes the mapping distinguishes (the host's own numbers).
inline constexpr std::int32_t kHostGeneralError = static_cast<std::int32_t>(0x81060001u);
inline constexpr std::int32_t kHostCancelled = static_cast<std::int32_t>(0x81060003u);
inline constexpr std::int32_t kHostLayerLocked = static_cast<std::int32_t>(0x8106012Fu);
inline constexpr std::int32_t kHostLayerHidden = static_cast<std::int32_t>(0x81060130u);
inline constexpr std::int32_t kHostNotReserved = static_cast<std::int32_t>(0x81060132u);
inline constexpr std::int32_t kHostNoAccessRight = static_cast<std::int32_t>(0x81060133u);

// Never fails; the host code is always kept as nativeCode and the context is copied unchanged.
Core::Error ErrorFromAcapi(std::int32_t hostCode, std::string_view context);

// 0 for an error whose code is 0, else the host's general error, whatever the error says.
std::int32_t ToAcapiCode(const Core::Error& error);

}  // namespace QV::AcBridge
