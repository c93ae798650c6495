#pragma once
// The token provider of the signed-in account. It signs in through the browser as a native
// application should (authorization code with PKCE S256 and a random state, redirect to the
// loopback listener), exchanges and renews the tokens at the token address on its own thread, so
// asking for the token never waits on the network, keeps them sealed on disk and asks the account
// status after each sign-in and at start-up when a token is stored.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "addon/net/Autentificare.hpp"
#include "addon/net/Http.hpp"

namespace QV::Core::GisApi {

struct SetariCont {
    std::string adresaAutentificare;  // the sign-in page the browser opens
    std::string adresaToken;          // code exchange and renewal
    std::string adresaStareCont;      // the account status
    std::string clientId = "quorvia-archicad";
    // Holds the sealed tokens ("tokenuri") and the machine identifier ("masina").
    std::filesystem::path dosar;
    // Renew this long before the token runs out (half its life when that is shorter).
    std::chrono::seconds margineReinnoire{60};
    // Wait this long after a renewal that found no server.
    std::chrono::seconds pauzaDupaEsec{30};
};

class FurnizorTokenuri final : public ITokenProvider {
public:
    // Any thread; called after every change of what `status` answers.
    using LaSchimbare = std::function<void()>;
    // Any thread; every successful account status answer's body.
    using LaStatusulContului = std::function<void(const std::string& corp)>;

    // `cipher`, `http` and `flux` (may be null: no sign-in) must outlive the provider. Reads the
    // stored tokens and starts the renewal thread.
    FurnizorTokenuri(IStringCipher& cipher, Net::IHttpClient& http, IBrowserAuthFlow* flux, SetariCont setari,
                     LaSchimbare laSchimbare, LaStatusulContului laStatus = {});
    // Stops the renewal thread. A sign-in still waiting in the browser flow is left to the flow:
    // its completion then finds nobody to tell, whichever of the two goes first.
    ~FurnizorTokenuri() override;
    FurnizorTokenuri(const FurnizorTokenuri&) = delete;
    FurnizorTokenuri& operator=(const FurnizorTokenuri&) = delete;

    std::string accessToken() override;
    StareCont status() override;
    std::string unavailableReason() override;
    std::string startSignIn() override;
    std::string machineText() override;
    void signOut() override;
    void puneCheiaRandarii(std::string_view cheie) override;
    void puneCheiaAsistentului(std::string_view cheie, std::string_view model) override;
    std::string cheiaRandarii() override;
    std::string cheiaAsistentului() override;
    std::string modelulAsistentului() override;

private:
    using Ceas = std::chrono::system_clock;
    struct Tokenuri {
        std::string acces;
        std::string reinnoire;
        Ceas::time_point expira;
        Ceas::time_point reinnoiesteLa;
        std::string cont;
    };
    struct Sarcina {
        RezultatBrowser rezultat;
        std::string verificator;
        std::string redirect;
        bool stareCont = false;  // only ask the account status
    };

    // What the flow's completion holds instead of the provider itself.
    struct Cutie {
        std::mutex mutex;
        FurnizorTokenuri* furnizor = nullptr;
    };

    // Every request of the provider's thread, cancelled when the provider goes.
    Net::HttpResponse cere(const std::string& metoda, const std::string& adresa,
                           const std::vector<Net::HttpHeader>& antete, const std::string& corp);
    void primeste(Sarcina s);
    void lucreaza();
    void schimbaCodul(const Sarcina& s);
    void reinnoieste();
    void intreabaContul();
    void pastreaza(std::unique_lock<std::mutex>& lock);
    void anunta();
    static Ceas::time_point cand(const SetariCont& setari, Ceas::time_point acum, std::chrono::seconds viata);

    IStringCipher& cipher_;
    Net::IHttpClient& http_;
    IBrowserAuthFlow* flux_;
    SetariCont setari_;
    LaSchimbare laSchimbare_;
    LaStatusulContului laStatus_;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<Tokenuri> tokenuri_;
    std::string detaliu_;
    bool inCurs_ = false;
    bool opreste_ = false;
    std::deque<Sarcina> sarcini_;
    std::string masina_;
    std::string cheieRandare_;
    std::string cheieAsistent_;
    std::string modelAsistent_;
    std::atomic<bool> anulat_{false};
    std::shared_ptr<Cutie> cutie_;
    std::thread fir_;
};

}  // namespace QV::Core::GisApi
