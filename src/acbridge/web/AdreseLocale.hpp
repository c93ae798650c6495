#pragma once
// The address tests of the web transports: which host a URL text names, and whether that host is
// an IPv4 address of a private or loopback network (where plain http:// and ws:// may go).

#include <string>
#include <string_view>

namespace QV::AcBridge {

// The host of a URL text: after the first "://", up to the first "/", "?" or "#", after the last
// "@", without a port; the text between the brackets of an IPv6 literal. Empty without "://" or
// with an unclosed "[".
std::string hostOfUrl(std::string_view url);

// True for a dotted-decimal IPv4 address (four parts of one to three digits, no leading zero, each
// at most 255) in 10/8, 127/8, 172.16/12 or 192.168/16.
bool isLocalAddress(std::string_view host);

}  // namespace QV::AcBridge
