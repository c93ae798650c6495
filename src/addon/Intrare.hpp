#pragma once
// The four entry functions the host calls over the add-on's life, the module-command handler
// through which the host hands control back to the main-thread queue, and the process-wide
// runtime and delegate they create and destroy.

#include <cstdint>
#include <string>

#include "api/AddOnAbi.hpp"

namespace QV::AcBridge {
class IAddOnDelegate;
}

namespace QV::Addon {

class AcRuntime;

std::int32_t CheckEnvironment(QvAddOnEnvironment* environment);
std::int32_t RegisterInterface();
std::int32_t Initialize();
std::int32_t FreeData();
std::int32_t ModulCommandHandler(std::int32_t parameter);

// Null outside Initialize … FreeData.
AcRuntime* Runtime();
// The delegate, made on first request; null when no maker is set.
AcBridge::IAddOnDelegate* GetAddOnDelegate();

// The instance fingerprint: 32 hexadecimal digits drawn once per load of the add-on.
const std::string& AmprentaInstantei();

}  // namespace QV::Addon
