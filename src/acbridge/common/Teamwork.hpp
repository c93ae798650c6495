#pragma once
// Sending this user's local changes to the Teamwork server, shared by everything that gives a
// reservation back.

#include <cstdint>
#include <string_view>

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

// The host's result code of the send, or 0 when nothing was sent (a solo project, or a shared
// one whose server cannot be reached): then the host is not asked to send at all.
std::int32_t TeamworkSend(Host::Host& host);

// The host's name of a lockable set; empty for a value that names no set.
std::string_view LockableSetName(std::uint8_t set);

}  // namespace QV::AcBridge
