#include "addon/net/FurnizorTokenuri.hpp"

#include <array>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "acbridge/auth/FisierPrivat.hpp"
#include "core/Digest.hpp"
#include "core/Limba.hpp"
#include "core/Uuid.hpp"

namespace QV::Core::GisApi {

namespace {

using nlohmann::json;

constexpr const char* kFisierTokenuri = "tokenuri";
constexpr const char* kFisierMasina = "masina";

std::string base64Url(const unsigned char* octeti, std::size_t n) {
    std::string text(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), octeti, n, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    text.resize(text.find('\0'));
    return text;
}

// RFC 7636: 32 random bytes give a 43-character verifier; the challenge is its SHA-256.
std::string verificatorPkce() {
    std::array<unsigned char, 32> octeti{};
    randombytes_buf(octeti.data(), octeti.size());
    std::string v = base64Url(octeti.data(), octeti.size());
    sodium_memzero(octeti.data(), octeti.size());
    return v;
}

std::string provocarePkce(const std::string& verificator) {
    const Sha256Digest d = sha256(verificator);
    return base64Url(d.data(), d.size());
}

std::string textDin(const json& j, const char* nume) {
    if (!j.is_object()) return {};
    const auto it = j.find(nume);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool eEngleza() { return Limba::Curenta() == Limba::kEngleza; }

// What the user reads when the server answered something other than tokens. Never the body: it
// could echo a code or a token.
std::string motivServer(const Net::HttpResponse& r, const char* ce) {
    if (r.status == 0) {
        return std::string(eEngleza() ? "cannot reach the sign-in server (" : "nu ajung la serverul de autentificare (") + ce +
               ")";
    }
    const std::string eroare = textDin(json::parse(r.body, nullptr, false), "error");
    std::string m = std::string(eEngleza() ? "the sign-in server refused " : "serverul de autentificare a refuzat ") + ce +
                    " (cod " + std::to_string(r.status);
    // OAuth error codes are short ASCII words; anything else is not shown.
    if (!eroare.empty() && eroare.size() <= 64 &&
        eroare.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos) {
        m += ", " + eroare;
    }
    return m + ")";
}

std::string formular(std::initializer_list<std::pair<const char*, std::string>> campuri) {
    std::string corp;
    for (const auto& [nume, valoare] : campuri) {
        if (!corp.empty()) corp += '&';
        corp += nume;
        corp += '=';
        corp += Net::percentEncode(valoare);
    }
    return corp;
}

}  // namespace

FurnizorTokenuri::FurnizorTokenuri(IStringCipher& cipher, Net::IHttpClient& http, IBrowserAuthFlow* flux,
                                   SetariCont setari, LaSchimbare laSchimbare, LaStatusulContului laStatus)
    : cipher_(cipher), http_(http), flux_(flux), setari_(std::move(setari)), laSchimbare_(std::move(laSchimbare)),
      laStatus_(std::move(laStatus)) {
    if (sodium_init() < 0) detaliu_ = "libsodium nu pornește";
    auto citit = AcBridge::CitesteFisierPrivat(setari_.dosar / kFisierTokenuri);
    if (!citit) {
        detaliu_ = citit.error().message;
    } else if (*citit) {
        const std::string clar = cipher_.unprotect(**citit);
        const json j = json::parse(clar, nullptr, false);
        if (clar.empty() || !j.is_object()) {
            const std::string motiv = cipher_.unavailableReason();
            detaliu_ = !motiv.empty() ? motiv
                       : eEngleza()   ? "the stored sign-in cannot be read; sign in again"
                                      : "autentificarea păstrată nu se mai citește; autentifică-te din nou";
        } else {
            Tokenuri t;
            t.acces = textDin(j, "access_token");
            t.reinnoire = textDin(j, "refresh_token");
            t.cont = textDin(j, "cont");
            const auto expira = j.find("expira");
            const auto reinnoieste = j.find("reinnoiesteLa");
            if (expira != j.end() && expira->is_number_integer()) t.expira = Ceas::time_point(std::chrono::seconds(expira->get<std::int64_t>()));
            if (reinnoieste != j.end() && reinnoieste->is_number_integer()) {
                t.reinnoiesteLa = Ceas::time_point(std::chrono::seconds(reinnoieste->get<std::int64_t>()));
            } else {
                t.reinnoiesteLa = t.expira;
            }
            if (!t.acces.empty() || !t.reinnoire.empty()) {
                tokenuri_ = std::move(t);
                sarcini_.push_back(Sarcina{{}, {}, {}, true});
            }
        }
    }
    cutie_ = std::make_shared<Cutie>();
    cutie_->furnizor = this;
    fir_ = std::thread([this] { lucreaza(); });
}

Net::HttpResponse FurnizorTokenuri::cere(const std::string& metoda, const std::string& adresa,
                                         const std::vector<Net::HttpHeader>& antete, const std::string& corp) {
    return http_.requestCancellable(metoda, adresa, antete, corp, {}, &anulat_);
}

void FurnizorTokenuri::primeste(Sarcina s) {
    {
        std::lock_guard lock(mutex_);
        sarcini_.push_back(std::move(s));
    }
    cv_.notify_all();
}

FurnizorTokenuri::~FurnizorTokenuri() {
    {
        std::lock_guard lock(cutie_->mutex);
        cutie_->furnizor = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        opreste_ = true;
    }
    // A request in flight ends now rather than after the server's time-outs.
    anulat_ = true;
    cv_.notify_all();
    if (fir_.joinable()) fir_.join();
    // Nothing of the tokens stays in freed memory.
    if (tokenuri_) {
        sodium_memzero(tokenuri_->acces.data(), tokenuri_->acces.size());
        sodium_memzero(tokenuri_->reinnoire.data(), tokenuri_->reinnoire.size());
    }
}

FurnizorTokenuri::Ceas::time_point FurnizorTokenuri::cand(const SetariCont& setari, Ceas::time_point acum,
                                                          std::chrono::seconds viata) {
    const std::chrono::seconds margine = std::min(setari.margineReinnoire, viata / 2);
    return acum + viata - margine;
}

std::string FurnizorTokenuri::accessToken() {
    std::lock_guard lock(mutex_);
    if (!tokenuri_ || tokenuri_->acces.empty() || Ceas::now() >= tokenuri_->expira) return {};
    return tokenuri_->acces;
}

StareCont FurnizorTokenuri::status() {
    std::lock_guard lock(mutex_);
    StareCont s;
    // Without a renewal token, a token that ran out ends the sign-in.
    s.signedIn = tokenuri_ && (!tokenuri_->reinnoire.empty() || Ceas::now() < tokenuri_->expira);
    if (tokenuri_) s.account = tokenuri_->cont;
    s.detail = detaliu_;
    if (s.detail.empty() && inCurs_) {
        s.detail = eEngleza() ? "signing in through the browser" : "autentificare în curs în browser";
    }
    if (s.detail.empty() && !s.signedIn) {
        const std::string motiv = unavailableReason();
        s.detail = motiv;
    }
    return s;
}

std::string FurnizorTokenuri::unavailableReason() {
    if (!flux_) {
        return eEngleza() ? "browser sign-in is not available in this build"
                          : "autentificarea în browser nu este disponibilă în această versiune";
    }
    if (setari_.adresaAutentificare.empty() || setari_.adresaToken.empty()) {
        return eEngleza() ? "the sign-in addresses are not set" : "adresele de autentificare nu sunt configurate";
    }
    if (std::string motiv = cipher_.unavailableReason(); !motiv.empty()) return motiv;
    if (std::string motiv = flux_->unavailableReason(); !motiv.empty()) return motiv;
    if (flux_->busy()) {
        return eEngleza() ? "a browser sign-in is already in progress" : "o autentificare în browser este deja în curs";
    }
    return {};
}

std::string FurnizorTokenuri::startSignIn() {
    if (std::string motiv = unavailableReason(); !motiv.empty()) return motiv;
    auto verificator = std::make_shared<std::string>(verificatorPkce());
    auto redirect = std::make_shared<std::string>();
    CerereBrowser cerere;
    cerere.numeParametruCod = "code";
    cerere.adresa = [this, verificator, redirect](std::string_view r, std::string_view stare) {
        *redirect = r;
        const char* legatura = setari_.adresaAutentificare.find('?') == std::string::npos ? "?" : "&";
        return setari_.adresaAutentificare + legatura +
               formular({{"response_type", "code"},
                         {"client_id", setari_.clientId},
                         {"redirect_uri", std::string(r)},
                         {"code_challenge", provocarePkce(*verificator)},
                         {"code_challenge_method", "S256"},
                         {"state", std::string(stare)}});
    };
    cerere.laFinal = [cutie = cutie_, verificator, redirect](const RezultatBrowser& rezultat) {
        std::lock_guard lock(cutie->mutex);
        if (cutie->furnizor) cutie->furnizor->primeste(Sarcina{rezultat, *verificator, *redirect, false});
        sodium_memzero(verificator->data(), verificator->size());
    };
    {
        std::lock_guard lock(mutex_);
        inCurs_ = true;
        detaliu_.clear();
    }
    if (auto pornit = flux_->start(std::move(cerere)); !pornit) {
        {
            std::lock_guard lock(mutex_);
            inCurs_ = false;
        }
        return pornit.error().message;
    }
    anunta();
    return {};
}

void FurnizorTokenuri::lucreaza() {
    std::unique_lock lock(mutex_);
    while (!opreste_) {
        // A renewal that is due goes first, so that the account is asked with a current token.
        if (tokenuri_ && !tokenuri_->reinnoire.empty() && Ceas::now() >= tokenuri_->reinnoiesteLa) {
            lock.unlock();
            reinnoieste();
            lock.lock();
            continue;
        }
        if (!sarcini_.empty()) {
            Sarcina s = std::move(sarcini_.front());
            sarcini_.pop_front();
            lock.unlock();
            if (s.stareCont) {
                intreabaContul();
            } else {
                schimbaCodul(s);
                sodium_memzero(s.verificator.data(), s.verificator.size());
            }
            lock.lock();
            continue;
        }
        if (tokenuri_ && !tokenuri_->reinnoire.empty()) {
            cv_.wait_until(lock, tokenuri_->reinnoiesteLa);
        } else {
            cv_.wait(lock);
        }
    }
}

void FurnizorTokenuri::schimbaCodul(const Sarcina& s) {
    std::string detaliu;
    switch (s.rezultat.fel) {
        case FelRezultatBrowser::Cod: break;
        case FelRezultatBrowser::StareStraina:
            detaliu = eEngleza() ? "The browser's answer does not belong to this request. Try again."
                                 : "Răspunsul din browser nu e al acestei cereri. Încearcă din nou.";
            break;
        case FelRezultatBrowser::Eroare:
            detaliu = (eEngleza() ? "the sign-in was refused: " : "autentificarea a fost refuzată: ") +
                      (s.rezultat.descriereEroare.empty() ? s.rezultat.eroare : s.rezultat.descriereEroare);
            break;
        case FelRezultatBrowser::FaraCod:
            detaliu = eEngleza() ? "the sign-in page sent back no code" : "pagina de autentificare nu a trimis niciun cod";
            break;
        case FelRezultatBrowser::Expirat:
            detaliu = eEngleza() ? "the browser sign-in was not completed in time"
                                 : "autentificarea în browser nu s-a încheiat la timp";
            break;
        case FelRezultatBrowser::Oprit: break;
    }
    if (s.rezultat.fel != FelRezultatBrowser::Cod) {
        {
            std::lock_guard lock(mutex_);
            inCurs_ = false;
            detaliu_ = detaliu;
        }
        anunta();
        return;
    }
    const auto acum = Ceas::now();
    const Net::HttpResponse r = cere(
            "POST", setari_.adresaToken,
            {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
            formular({{"grant_type", "authorization_code"},
                      {"code", s.rezultat.cod},
                      {"redirect_uri", s.redirect},
                      {"client_id", setari_.clientId},
                      {"code_verifier", s.verificator}}));
    const json j = r.status >= 200 && r.status < 300 ? json::parse(r.body, nullptr, false) : json();
    const std::string acces = textDin(j, "access_token");
    {
        std::unique_lock lock(mutex_);
        inCurs_ = false;
        if (acces.empty()) {
            detaliu_ = r.status >= 200 && r.status < 300
                               ? (eEngleza() ? "the sign-in server sent no token" : "serverul de autentificare nu a trimis niciun token")
                               : motivServer(r, eEngleza() ? "the code" : "codul");
        } else {
            std::int64_t viata = 3600;
            if (const auto it = j.find("expires_in"); it != j.end() && it->is_number() && it->get<double>() > 0) {
                viata = static_cast<std::int64_t>(it->get<double>());
            }
            Tokenuri t;
            t.acces = acces;
            t.reinnoire = textDin(j, "refresh_token");
            t.expira = acum + std::chrono::seconds(viata);
            t.reinnoiesteLa = cand(setari_, acum, std::chrono::seconds(viata));
            tokenuri_ = std::move(t);
            detaliu_.clear();
            pastreaza(lock);
        }
    }
    anunta();
    if (!acces.empty()) intreabaContul();
}

void FurnizorTokenuri::reinnoieste() {
    std::string reinnoire;
    {
        std::lock_guard lock(mutex_);
        if (!tokenuri_) return;
        reinnoire = tokenuri_->reinnoire;
    }
    const auto acum = Ceas::now();
    const Net::HttpResponse r = cere(
            "POST", setari_.adresaToken,
            {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
            formular({{"grant_type", "refresh_token"}, {"refresh_token", reinnoire}, {"client_id", setari_.clientId}}));
    const json j = r.status >= 200 && r.status < 300 ? json::parse(r.body, nullptr, false) : json();
    const std::string acces = textDin(j, "access_token");
    bool schimbat = false;
    {
        std::unique_lock lock(mutex_);
        // Signed out or signed in anew meanwhile: this answer is about tokens no longer held.
        if (!tokenuri_ || tokenuri_->reinnoire != reinnoire) return;
        if (!acces.empty()) {
            std::int64_t viata = 3600;
            if (const auto it = j.find("expires_in"); it != j.end() && it->is_number() && it->get<double>() > 0) {
                viata = static_cast<std::int64_t>(it->get<double>());
            }
            tokenuri_->acces = acces;
            if (std::string nou = textDin(j, "refresh_token"); !nou.empty()) tokenuri_->reinnoire = std::move(nou);
            tokenuri_->expira = acum + std::chrono::seconds(viata);
            tokenuri_->reinnoiesteLa = cand(setari_, acum, std::chrono::seconds(viata));
            schimbat = !detaliu_.empty();
            detaliu_.clear();
            pastreaza(lock);
        } else if (r.status == 400 || r.status == 401) {
            // The server no longer knows this sign-in: forget it rather than ask again forever.
            tokenuri_.reset();
            std::error_code ec;
            std::filesystem::remove(setari_.dosar / kFisierTokenuri, ec);
            detaliu_ = eEngleza() ? "the sign-in has expired; sign in again" : "autentificarea a expirat; autentifică-te din nou";
            schimbat = true;
        } else {
            // No server, or one in trouble: try again later; the token still serves until it runs out.
            tokenuri_->reinnoiesteLa = Ceas::now() + setari_.pauzaDupaEsec;
        }
    }
    if (schimbat) anunta();
}

void FurnizorTokenuri::intreabaContul() {
    std::string acces = accessToken();
    if (acces.empty() || setari_.adresaStareCont.empty()) return;
    const Net::HttpResponse r = cere(
            "GET", setari_.adresaStareCont, {{"Authorization", "Bearer " + acces}, {"Accept", "application/json"}}, "");
    sodium_memzero(acces.data(), acces.size());
    if (r.status < 200 || r.status >= 300) return;
    const json j = json::parse(r.body, nullptr, false);
    if (!j.is_object()) return;
    if (laStatus_) laStatus_(r.body);
    const std::string cont = textDin(j, "account");
    bool schimbat = false;
    {
        std::unique_lock lock(mutex_);
        if (tokenuri_ && tokenuri_->cont != cont) {
            tokenuri_->cont = cont;
            pastreaza(lock);
            schimbat = true;
        }
    }
    if (schimbat) anunta();
}

// Called with the lock held; seals and writes what is held now.
void FurnizorTokenuri::pastreaza(std::unique_lock<std::mutex>&) {
    if (!tokenuri_) return;
    json j = {{"access_token", tokenuri_->acces},
              {"refresh_token", tokenuri_->reinnoire},
              {"cont", tokenuri_->cont},
              {"expira", std::chrono::duration_cast<std::chrono::seconds>(tokenuri_->expira.time_since_epoch()).count()},
              {"reinnoiesteLa",
               std::chrono::duration_cast<std::chrono::seconds>(tokenuri_->reinnoiesteLa.time_since_epoch()).count()}};
    std::string clar = j.dump();
    const std::string sigilat = cipher_.protect(clar);
    sodium_memzero(clar.data(), clar.size());
    // Never the clear text: without a cipher the tokens live in memory for this session only.
    if (sigilat.empty()) {
        detaliu_ = eEngleza() ? "the sign-in is not kept after closing: " : "autentificarea nu se păstrează după închidere: ";
        detaliu_ += cipher_.unavailableReason();
        return;
    }
    if (auto scris = AcBridge::ScrieFisierPrivat(setari_.dosar / kFisierTokenuri, sigilat); !scris) {
        detaliu_ = scris.error().message;
    }
}

void FurnizorTokenuri::anunta() {
    if (laSchimbare_) laSchimbare_();
}

std::string FurnizorTokenuri::machineText() {
    std::lock_guard lock(mutex_);
    if (!masina_.empty()) return masina_;
    const std::filesystem::path cale = setari_.dosar / kFisierMasina;
    if (auto citit = AcBridge::CitesteFisierPrivat(cale); citit && *citit) {
        std::string text = **citit;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (Uuid::parse(text)) {
            masina_ = text;
            return masina_;
        }
    }
    std::string nou = Uuid::random().toString();
    // Unsaved, the identifier still serves this session; the next start makes another.
    (void)AcBridge::ScrieFisierPrivat(cale, nou);
    masina_ = std::move(nou);
    return masina_;
}

void FurnizorTokenuri::signOut() {
    if (flux_) {
        bool alMeu = false;
        {
            std::lock_guard lock(mutex_);
            alMeu = inCurs_;
        }
        if (alMeu) flux_->stop();
    }
    {
        std::lock_guard lock(mutex_);
        tokenuri_.reset();
        detaliu_.clear();
        inCurs_ = false;
        std::error_code ec;
        std::filesystem::remove(setari_.dosar / kFisierTokenuri, ec);
    }
    cv_.notify_all();
    anunta();
}

void FurnizorTokenuri::puneCheiaRandarii(std::string_view cheie) {
    std::lock_guard lock(mutex_);
    cheieRandare_ = cheie;
}

void FurnizorTokenuri::puneCheiaAsistentului(std::string_view cheie, std::string_view model) {
    std::lock_guard lock(mutex_);
    cheieAsistent_ = cheie;
    modelAsistent_ = cheie.empty() ? std::string() : std::string(model);
}

std::string FurnizorTokenuri::cheiaRandarii() {
    std::lock_guard lock(mutex_);
    return cheieRandare_;
}

std::string FurnizorTokenuri::cheiaAsistentului() {
    std::lock_guard lock(mutex_);
    return cheieAsistent_;
}

std::string FurnizorTokenuri::modelulAsistentului() {
    std::lock_guard lock(mutex_);
    return modelAsistent_;
}

}  // namespace QV::Core::GisApi
