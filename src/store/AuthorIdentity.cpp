#include "store/AuthorIdentity.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace QV::Store {

namespace {

// The host's account API hands the name in a 256-unit UTF-16 buffer, terminator included; a
// longer name comes back as no name at all, and the author text keeps that limit.
constexpr std::size_t kMaxUtf16Units = 255;

std::size_t utf16Units(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += (c >= 0xF0) ? 2 : 1;      // four-byte sequences need a surrogate pair
    }
    return units;
}

AuthorIdentity::NameSource& overrideSource() {
    static AuthorIdentity::NameSource source;
    return source;
}

}  // namespace

std::string AuthorIdentity::displayNameFrom(std::string_view gecos, std::string_view login) {
    const std::string_view full = gecos.substr(0, gecos.find(','));
    return std::string(full.empty() ? login : full);
}

std::optional<std::string> AuthorIdentity::systemDisplayName() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr) return std::nullopt;
        break;
    }
    std::string name = displayNameFrom(entry.pw_gecos != nullptr ? entry.pw_gecos : "",
                                       entry.pw_name != nullptr ? entry.pw_name : "");
    if (name.empty()) return std::nullopt;
    return name;
}

std::string AuthorIdentity::toJson(std::string_view displayName) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["display"] = std::string(displayName);
    j["tw"] = nullptr;
    j["machine"] = "";
    // The name comes from the system's user database: invalid UTF-8 must not throw here.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string AuthorIdentity::current() {
    const NameSource& source = overrideSource();
    std::optional<std::string> name = source ? source() : systemDisplayName();
    if (!name || utf16Units(*name) > kMaxUtf16Units) return toJson("");
    return toJson(*name);
}

void AuthorIdentity::setNameSource(NameSource source) { overrideSource() = std::move(source); }

}  // namespace QV::Store
