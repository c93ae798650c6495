#pragma once
// The client of the planning platform: the office's jobs and the keys of the rendering and model
// services. Its base address and its token come from a ticket of the plans service; the account's
// own token never goes there. Requests carry only the bearer token, "Accept" and, with a body,
// "Content-Type". The keys read here are handed to their callers and kept in memory only: nothing
// here logs or stores them.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "addon/net/Http.hpp"
#include "addon/net/urcare/RaspunsPlan.hpp"

namespace QV::Core::GisApi {

struct CheieRandare {
    std::string cheie;  // 8 to 256 of A-Z a-z 0-9 - . _
    std::string url;    // the rendering service's http(s) address, or empty
    friend bool operator==(const CheieRandare&, const CheieRandare&) = default;
};

struct CheieAsistent {
    std::string cheie;  // 20 to 512 of A-Z a-z 0-9 - _
    std::string model;  // or empty
    std::string baza;   // the model service's https base without final slashes, or empty
    friend bool operator==(const CheieAsistent&, const CheieAsistent&) = default;
};

class IClientNimbara {
public:
    virtual ~IClientNimbara() = default;
    virtual RaspunsPlan lucrari(const std::string& token) = 0;
    virtual RaspunsPlan creeazaLucrare(const std::string& token, const std::string& titlu,
                                       const std::string& localitate, const std::string& siruta,
                                       const std::string& tip) = 0;
    virtual RaspunsPlan cheieRandare(const std::string& token) = 0;
    virtual RaspunsPlan cheieAsistent(const std::string& token) = 0;
};

// Made for one use on the calling thread. A base address not beginning with "https://" answers
// `Alta`, an empty token `Neautorizat`, both with status 0 and nothing sent.
class NimbaraClient final : public IClientNimbara {
public:
    // `transport` must outlive the client; `anulare`, when given, is watched by the transport during
    // every request (a cancelled request fails as "oprit").
    NimbaraClient(Net::IHttpClient& transport, std::string baza, const std::atomic<bool>* anulare = nullptr);

    RaspunsPlan lucrari(const std::string& token) override;
    RaspunsPlan creeazaLucrare(const std::string& token, const std::string& titlu, const std::string& localitate,
                               const std::string& siruta, const std::string& tip) override;
    RaspunsPlan cheieRandare(const std::string& token) override;
    RaspunsPlan cheieAsistent(const std::string& token) override;

private:
    RaspunsPlan trimite(const char* metoda, const char* cale, const std::string& token, const std::string& corp);

    Net::IHttpClient& transport_;
    std::string baza_;
    const std::atomic<bool>* anulare_;
};

// The body of `creeazaLucrare`: the four members as compact JSON in the byte order of their names.
std::string CorpLucrareNoua(const std::string& titlu, const std::string& localitate, const std::string& siruta,
                            const std::string& tip);

// The checked keys of a key answer; a bad "url", "model" or "baza" only empties that field.
std::optional<CheieRandare> CheieRandareDin(std::string_view corp);
std::optional<CheieAsistent> CheieAsistentDin(std::string_view corp);

}  // namespace QV::Core::GisApi
