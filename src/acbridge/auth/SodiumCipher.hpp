#pragma once
// Seals texts with libsodium's secretbox (XSalsa20-Poly1305) under a per-user key kept in a file
// of the data root. The key file must be a regular file of this user with mode exactly 0600;
// anything else makes the cipher unavailable, with the reason, and nothing is sealed or opened.
// The key is read for each operation and wiped after it, never kept in memory.

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "addon/net/Autentificare.hpp"

namespace QV::AcBridge {

class SodiumCipher final : public Core::GisApi::IStringCipher {
public:
    // `cheie`: the key file; created (32 random bytes, mode 0600, its folder 0700) on the first seal.
    explicit SodiumCipher(std::filesystem::path cheie);
    // The same, for a key file that must belong to the user `proprietar` (the process's own user
    // above; another one lets a test judge a file it owns as someone else's without root).
    SodiumCipher(std::filesystem::path cheie, uid_t proprietar);

    // Base64 of nonce, tag and cipher text; a fresh random nonce for every call.
    std::string protect(std::string_view clear) override;
    std::string unprotect(std::string_view sealed) override;
    std::string unavailableReason() override;

    const std::filesystem::path& caleaCheii() const { return cheie_; }

private:
    std::filesystem::path cheie_;
    uid_t proprietar_;
};

}  // namespace QV::AcBridge
