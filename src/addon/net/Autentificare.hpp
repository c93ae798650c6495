#pragma once
// The sign-in as the web clients, the router and the runtime see it: where the bearer token comes
// from, the browser sign-in flow that brings an authorization code back to the add-on, and the
// cipher that seals what the add-on keeps on disk. Implementations live in acbridge/auth and
// beside this header.

#include <functional>
#include <string>
#include <string_view>

#include "core/Error.hpp"

namespace QV::Core::GisApi {

// Seals texts for storage on this computer. Both operations answer an empty text on failure, so a
// failure can never leave the clear text where the sealed one was expected.
class IStringCipher {
public:
    virtual ~IStringCipher() = default;
    virtual std::string protect(std::string_view clear) = 0;
    virtual std::string unprotect(std::string_view sealed) = 0;
    // Why the cipher cannot seal (its key is missing or not private); empty when it can.
    virtual std::string unavailableReason() = 0;
};

// How a browser sign-in ended.
enum class FelRezultatBrowser : int {
    Cod = 0,          // a code arrived with the state that was sent
    Eroare = 1,       // the sign-in page sent an error instead of a code
    FaraCod = 2,      // the redirect carried neither a code nor an error
    StareStraina = 3, // the state is not the one that was sent: nothing is used
    Expirat = 4,      // no redirect came in time
    Oprit = 5,        // stopped before a redirect came
};

struct RezultatBrowser {
    FelRezultatBrowser fel = FelRezultatBrowser::Oprit;
    std::string cod;
    std::string stare;
    std::string eroare;
    std::string descriereEroare;
};

struct CerereBrowser {
    // Builds the address the browser opens from the loopback redirect address
    // ("http://127.0.0.1:PORT/") and the random state the flow expects back.
    std::function<std::string(std::string_view redirect, std::string_view stare)> adresa;
    // Called once, on the listener's thread, unless `start` failed.
    std::function<void(const RezultatBrowser&)> laFinal;
    std::string numeParametruCod = "code";
};

class IBrowserAuthFlow {
public:
    virtual ~IBrowserAuthFlow() = default;
    // Why a sign-in cannot start here at all (no way to open a browser); empty when it can.
    virtual std::string unavailableReason() = 0;
    // Opens the browser on the request's address and waits for its redirect on its own thread.
    // Fails, calling nothing, when a sign-in is already waiting, the listener cannot be opened or
    // the browser cannot be started.
    virtual Status start(CerereBrowser cerere) = 0;
    // Ends a running wait (its completion runs with `Oprit` before this returns); nothing when idle.
    virtual void stop() = 0;
    virtual bool busy() = 0;
};

// The account as the token provider knows it.
struct StareCont {
    bool signedIn = false;
    std::string account;
    std::string detail;
    friend bool operator==(const StareCont&, const StareCont&) = default;
};

// Where every web client gets its bearer token. No operation waits on the network.
class ITokenProvider {
public:
    virtual ~ITokenProvider() = default;
    // Empty when nobody is signed in or the token has run out.
    virtual std::string accessToken() = 0;
    virtual StareCont status() = 0;
    // Why a sign-in cannot be started now; empty when it can.
    virtual std::string unavailableReason() = 0;
    // Starts a browser sign-in; answers why it did not start, empty when it did.
    virtual std::string startSignIn() = 0;
    // A random identifier of this computer's installation, kept in the data root.
    virtual std::string machineText() = 0;
    // Forgets the account and its stored tokens.
    virtual void signOut() = 0;
    // The platform keys of the renderer and the assistant, kept in memory only. An empty key
    // clears what was kept.
    virtual void puneCheiaRandarii(std::string_view cheie) = 0;
    virtual void puneCheiaAsistentului(std::string_view cheie, std::string_view model) = 0;
    virtual std::string cheiaRandarii() = 0;
    virtual std::string cheiaAsistentului() = 0;
    virtual std::string modelulAsistentului() = 0;
};

// The provider of builds without sign-in: nobody is signed in, nothing is kept, and sign-in is not
// available.
class NullTokenProvider final : public ITokenProvider {
public:
    static constexpr const char* kMesaj = "autentificarea Pelmar nu este încă disponibilă în această versiune";
    std::string accessToken() override { return {}; }
    StareCont status() override { return {false, {}, kMesaj}; }
    std::string unavailableReason() override { return kMesaj; }
    std::string startSignIn() override { return kMesaj; }
    std::string machineText() override { return {}; }
    void signOut() override {}
    void puneCheiaRandarii(std::string_view) override {}
    void puneCheiaAsistentului(std::string_view, std::string_view) override {}
    std::string cheiaRandarii() override { return {}; }
    std::string cheiaAsistentului() override { return {}; }
    std::string modelulAsistentului() override { return {}; }
};

}  // namespace QV::Core::GisApi
