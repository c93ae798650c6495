#pragma once
// The transports' one security rule, in the parts that need no HTTP library: HTTPS (or wss) goes
// to any host, plain HTTP only to this machine or a private IPv4 network.

#include <string>
#include <string_view>

namespace QV::AcBridge {

// The host of a URL text as the rule reads it: after the first "://", up to "/", "?" or "#",
// after the last "@", inside "[...]" or before the first ":". Empty when there is none.
std::string hostOfUrl(std::string_view url);

// Exactly four decimal parts without leading zeros, each at most 255, in 10/8, 127/8,
// 172.16/12 or 192.168/16.
bool isLocalAddress(std::string_view host);

// "localhost" (lower case only) or a private IPv4 address.
bool isLocalHost(std::string_view host);

}  // namespace QV::AcBridge
