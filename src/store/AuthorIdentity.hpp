#pragma once
// The author text recorded with store rows and journal entries: a compact JSON object
// {"display":<name>,"tw":null,"machine":""}, members in that order.
//
// The display name is the user's full name from the password database (the first comma-separated
// field of GECOS), else the login name; empty when neither is known, or when the name would not
// fit the 255 UTF-16 units the host's account API allows.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QV::Store {

class AuthorIdentity {
public:
    // Where the display name comes from; nothing means "unknown" (an empty display name).
    using NameSource = std::function<std::optional<std::string>()>;

    // The author text of the current user.
    static std::string current();
    // The author text for that name. Bytes that are not UTF-8 are replaced by U+FFFD.
    static std::string toJson(std::string_view displayName);

    // The name from the password entry of the process's real user.
    static std::optional<std::string> systemDisplayName();
    // The rule applied to one password entry: first GECOS field, else the login name.
    static std::string displayNameFrom(std::string_view gecos, std::string_view login);

    // Replaces the name source for the whole process (tests); an empty function restores the
    // system's. Not for use while other threads ask for the author text.
    static void setNameSource(NameSource source);
};

}  // namespace QV::Store
