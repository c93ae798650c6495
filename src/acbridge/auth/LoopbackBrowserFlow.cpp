#include "acbridge/auth/LoopbackBrowserFlow.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include "acbridge/auth/PaginiLoopback.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace detail {

// A socket or pipe end, closed when dropped.
struct DescriptorLoopback {
    int fd = -1;
    DescriptorLoopback() = default;
    explicit DescriptorLoopback(int f) : fd(f) {}
    DescriptorLoopback(DescriptorLoopback&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    DescriptorLoopback& operator=(DescriptorLoopback&& o) noexcept {
        if (this != &o) {
            inchide();
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~DescriptorLoopback() { inchide(); }
    void inchide() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

}  // namespace detail

using detail::DescriptorLoopback;
using Core::GisApi::FelRezultatBrowser;
using Core::GisApi::RezultatBrowser;
using Ceas = std::chrono::steady_clock;

namespace {

constexpr const char* kUndeFlux = "LoopbackBrowserFlow::start";
// Browsers open spare connections ahead of need; a few idle ones must not hold the redirect up.
constexpr std::size_t kConexiuniDeodata = 16;


std::string stareAleatoare() {
    std::array<unsigned char, 32> octeti{};
    randombytes_buf(octeti.data(), octeti.size());
    std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)> text{};
    sodium_bin2base64(text.data(), text.size(), octeti.data(), octeti.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text.data();
}

// Sends the whole answer within the read limit; a browser that does not take it is dropped.
void trimiteTot(int fd, const std::string& raspuns, std::chrono::milliseconds limita) {
    const auto pana = Ceas::now() + limita;
    std::size_t trimis = 0;
    while (trimis < raspuns.size()) {
        const ssize_t n = ::send(fd, raspuns.data() + trimis, raspuns.size() - trimis, MSG_NOSIGNAL);
        if (n > 0) {
            trimis += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto ramas = std::chrono::duration_cast<std::chrono::milliseconds>(pana - Ceas::now()).count();
            if (ramas <= 0) return;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(ramas));
            continue;
        }
        return;
    }
    ::shutdown(fd, SHUT_WR);
}

std::string motivStareStraina() {
    return Limba::Curenta() == Limba::kEngleza ? "The browser's answer does not belong to this request."
                                               : "Răspunsul din browser nu e al acestei cereri.";
}

std::string motivFaraCod() {
    return Limba::Curenta() == Limba::kEngleza ? "The sign-in page sent back no code."
                                               : "Pagina de autentificare nu a trimis niciun cod.";
}

}  // namespace

struct LoopbackBrowserFlow::Asteptare {
    DescriptorLoopback ascultare;
    DescriptorLoopback trezireCitire;
    DescriptorLoopback trezireScriere;
    std::string stare;
    Core::GisApi::CerereBrowser cerere;
};

LoopbackBrowserFlow::LoopbackBrowserFlow() : LoopbackBrowserFlow(std::make_unique<XdgOpen>()) {}

LoopbackBrowserFlow::LoopbackBrowserFlow(std::unique_ptr<IDeschizatorBrowser> deschizator)
    : LoopbackBrowserFlow(std::move(deschizator), Limite{}) {}

LoopbackBrowserFlow::LoopbackBrowserFlow(std::unique_ptr<IDeschizatorBrowser> deschizator, Limite limite)
    : deschizator_(std::move(deschizator)), limite_(limite) {}

LoopbackBrowserFlow::~LoopbackBrowserFlow() {
    stop();
    if (fir_.joinable()) fir_.join();
}

std::string LoopbackBrowserFlow::unavailableReason() {
    if (!deschizator_) return "nu există niciun mod de a deschide browserul";
    return deschizator_->unavailableReason();
}

bool LoopbackBrowserFlow::busy() {
    std::lock_guard lock(mutex_);
    return ocupat_;
}

Core::Status LoopbackBrowserFlow::start(Core::GisApi::CerereBrowser cerere) {
    std::unique_lock lock(mutex_);
    if (ocupat_) return Core::fail(Core::ErrorCode::Conflict, "o autentificare în browser este deja în curs", kUndeFlux);
    if (!cerere.adresa || !cerere.laFinal) {
        return Core::fail(Core::ErrorCode::BadArgument, "cererea de autentificare nu este completă", kUndeFlux);
    }
    if (std::string motiv = unavailableReason(); !motiv.empty()) return Core::fail(Core::ErrorCode::State, motiv, kUndeFlux);
    if (sodium_init() < 0) return Core::fail(Core::ErrorCode::State, "libsodium nu pornește", kUndeFlux);
    // The previous listener has finished its work; collect its thread.
    if (fir_.joinable()) fir_.join();

    auto a = std::make_shared<Asteptare>();
    a->ascultare = DescriptorLoopback(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (a->ascultare.fd < 0) {
        return Core::fail(Core::ErrorCode::Io, std::string("socket: ") + std::strerror(errno), kUndeFlux);
    }
    sockaddr_in adresa{};
    adresa.sin_family = AF_INET;
    adresa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresa.sin_port = 0;
    if (::bind(a->ascultare.fd, reinterpret_cast<sockaddr*>(&adresa), sizeof adresa) != 0 ||
        ::listen(a->ascultare.fd, 16) != 0) {
        return Core::fail(Core::ErrorCode::Io, std::string("ascultarea pe 127.0.0.1 nu pornește: ") + std::strerror(errno),
                          kUndeFlux);
    }
    socklen_t lungime = sizeof adresa;
    if (::getsockname(a->ascultare.fd, reinterpret_cast<sockaddr*>(&adresa), &lungime) != 0) {
        return Core::fail(Core::ErrorCode::Io, std::string("getsockname: ") + std::strerror(errno), kUndeFlux);
    }
    int capete[2];
    if (::pipe2(capete, O_CLOEXEC | O_NONBLOCK) != 0) {
        return Core::fail(Core::ErrorCode::Io, std::string("pipe: ") + std::strerror(errno), kUndeFlux);
    }
    a->trezireCitire = DescriptorLoopback(capete[0]);
    a->trezireScriere = DescriptorLoopback(capete[1]);
    a->stare = stareAleatoare();
    const std::string redirect = "http://127.0.0.1:" + std::to_string(ntohs(adresa.sin_port)) + "/";
    const std::string deDeschis = cerere.adresa(redirect, a->stare);
    a->cerere = std::move(cerere);
    if (auto deschis = deschizator_->deschide(deDeschis); !deschis) return deschis;

    ocupat_ = true;
    curenta_ = a;
    fir_ = std::thread([this, a] { asculta(a); });
    return {};
}

void LoopbackBrowserFlow::stop() {
    std::thread::id firul;
    {
        std::lock_guard lock(mutex_);
        if (!ocupat_ || !curenta_) return;
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(curenta_->trezireScriere.fd, &b, 1);
        firul = fir_.get_id();
    }
    // From the listener's own completion there is nothing to wait for.
    if (firul == std::this_thread::get_id()) return;
    if (fir_.joinable()) fir_.join();
}

void LoopbackBrowserFlow::asculta(std::shared_ptr<Asteptare> a) {
    struct Conexiune {
        DescriptorLoopback fd;
        std::string citit;
        Ceas::time_point pana;
    };
    std::vector<Conexiune> conexiuni;
    const auto sfarsit = Ceas::now() + limite_.asteptare;
    RezultatBrowser rezultat;
    rezultat.fel = FelRezultatBrowser::Expirat;
    bool gata = false;

    while (!gata) {
        const auto acum = Ceas::now();
        if (acum >= sfarsit) break;
        auto urmatorul = sfarsit;
        for (const Conexiune& c : conexiuni) urmatorul = std::min(urmatorul, c.pana);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(urmatorul - acum).count() + 1;

        std::vector<pollfd> p;
        p.push_back({a->trezireCitire.fd, POLLIN, 0});
        p.push_back({a->ascultare.fd, POLLIN, 0});
        for (const Conexiune& c : conexiuni) p.push_back({c.fd.fd, POLLIN, 0});
        const int n = ::poll(p.data(), p.size(), static_cast<int>(std::min<long long>(ms, 60'000)));
        if (n < 0 && errno != EINTR) break;
        if (p[0].revents != 0) {
            rezultat.fel = FelRezultatBrowser::Oprit;
            break;
        }
        // Requests first, then new connections: the indices of `p` follow `conexiuni`.
        std::vector<std::size_t> deInchis;
        for (std::size_t i = 0; i < conexiuni.size() && !gata; ++i) {
            Conexiune& c = conexiuni[i];
            if (p[i + 2].revents == 0) {
                if (Ceas::now() >= c.pana) deInchis.push_back(i);
                continue;
            }
            char buf[2048];
            const std::size_t loc = limite_.octetiCerere + 1 - std::min(c.citit.size(), limite_.octetiCerere);
            const ssize_t r = ::recv(c.fd.fd, buf, std::min(sizeof buf, loc), 0);
            if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (r <= 0) {
                deInchis.push_back(i);
                continue;
            }
            c.citit.append(buf, static_cast<std::size_t>(r));
            std::size_t capat = c.citit.find("\r\n\r\n");
            if (capat == std::string::npos) capat = c.citit.find("\n\n");
            if (capat == std::string::npos) {
                if (c.citit.size() > limite_.octetiCerere) {
                    trimiteTot(c.fd.fd, RaspunsHttp(400, kCorpNegasit), limite_.citire);
                    deInchis.push_back(i);
                }
                continue;
            }
            if (capat > limite_.octetiCerere) {
                trimiteTot(c.fd.fd, RaspunsHttp(400, kCorpNegasit), limite_.citire);
                deInchis.push_back(i);
                continue;
            }
            const CerereLoopback cerere = CerereLoopbackDin(c.citit.substr(0, capat), "/", a->cerere.numeParametruCod);
            if (!cerere.potrivita) {
                trimiteTot(c.fd.fd, RaspunsHttp(404, kCorpNegasit), limite_.citire);
                deInchis.push_back(i);
                continue;
            }
            std::string pagina;
            if (cerere.stare != a->stare) {
                rezultat.fel = FelRezultatBrowser::StareStraina;
                pagina = PaginaEsecNimbara(motivStareStraina());
            } else if (!cerere.eroare.empty()) {
                rezultat.fel = FelRezultatBrowser::Eroare;
                rezultat.eroare = cerere.eroare;
                rezultat.descriereEroare = cerere.descriereEroare;
                pagina = PaginaEsecNimbara(cerere.descriereEroare.empty() ? cerere.eroare : cerere.descriereEroare);
            } else if (cerere.cod.empty()) {
                rezultat.fel = FelRezultatBrowser::FaraCod;
                pagina = PaginaEsecNimbara(motivFaraCod());
            } else {
                rezultat.fel = FelRezultatBrowser::Cod;
                rezultat.cod = cerere.cod;
                pagina = PaginaSuccesNimbara();
            }
            rezultat.stare = rezultat.fel == FelRezultatBrowser::StareStraina ? std::string() : cerere.stare;
            trimiteTot(c.fd.fd, RaspunsHttp(200, pagina), limite_.citire);
            gata = true;
        }
        for (auto it = deInchis.rbegin(); it != deInchis.rend(); ++it) {
            conexiuni.erase(conexiuni.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        if (gata) break;
        if (p[1].revents != 0) {
            while (true) {
                DescriptorLoopback nou(::accept4(a->ascultare.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
                if (nou.fd < 0) break;
                if (conexiuni.size() >= kConexiuniDeodata) continue;  // closed at once
                conexiuni.push_back({std::move(nou), {}, Ceas::now() + limite_.citire});
            }
        }
    }
    conexiuni.clear();
    a->ascultare.inchide();

    Core::GisApi::CerereBrowser cerere = std::move(a->cerere);
    try {
        cerere.laFinal(rezultat);
    } catch (...) {
        // The caller's completion must not take the listener's bookkeeping down with it.
    }
    std::lock_guard lock(mutex_);
    ocupat_ = false;
    curenta_.reset();
}

}  // namespace QV::AcBridge
