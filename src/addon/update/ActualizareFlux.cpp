#include "addon/update/ActualizareFlux.hpp"

#include <system_error>
#include <utility>

namespace QV::AcBridge {

namespace {

namespace fs = std::filesystem;
using Core::GisApi::DownloadResult;

// The internal states (see ActualizareFlux::stareInterna); 0 is "never started".
constexpr std::int32_t kFluxDescarca = 1, kFluxVerifica = 2, kFluxVerificat = 3, kFluxPredare = 4, kFluxPornit = 5,
                       kFluxEsuat = 6, kFluxAnulat = 7;

void stergeInstalatorFlux(const fs::path& p) {
    std::error_code ec;
    if (!p.empty()) fs::remove(p, ec);
}

std::unique_ptr<ActualizareFlux> gFlux;
std::function<ActualizareFlux::Config()> gFabrica;

}  // namespace

ActualizareFlux::ActualizareFlux(Config config) : config_(std::move(config)) {}

ActualizareFlux::~ActualizareFlux() { opreste(); }

void ActualizareFlux::opreste() {
    progres_.cancel.store(true);
    if (fir_.joinable()) fir_.join();
}

StareFlux ActualizareFlux::stare() const {
    switch (stare_.load()) {
    case kFluxDescarca: return StareFlux::Descarca;
    case kFluxVerifica:
    case kFluxVerificat:
    case kFluxPredare: return StareFlux::Verifica;
    case kFluxPornit: return StareFlux::Pornit;
    case kFluxEsuat: return StareFlux::Esuat;
    default: return StareFlux::Inactiv;
    }
}

fs::path ActualizareFlux::instalator() const {
    std::lock_guard lock(mutex_);
    return instalator_;
}

void ActualizareFlux::esueaza(EsecFlux fel) {
    // The kind first: a reader that sees state 6 reads the right kind.
    esec_.store(static_cast<std::int32_t>(fel));
    stare_.store(kFluxEsuat);
}

void ActualizareFlux::porneste(const Core::GisApi::DirectDownload& plan) {
    opreste();
    progres_.cancel.store(false);
    progres_.bytes.store(0);
    {
        std::lock_guard lock(mutex_);
        instalator_.clear();
    }
    plan_ = plan;
    total_.store(plan.bytes);
    stare_.store(kFluxDescarca);
    fir_ = std::thread([this, copie = plan] { descarca(copie); });
}

void ActualizareFlux::descarca(Core::GisApi::DirectDownload plan) {
    if (!config_.client) return esueaza(EsecFlux::Legatura);
    std::unique_ptr<Core::GisApi::TransportIncetinit> incetinit;
    Core::Net::IHttpClient* client = config_.client.get();
    if (config_.pauzaMs > 0) {
        incetinit = std::make_unique<Core::GisApi::TransportIncetinit>(*client, config_.pauzaMs);
        client = incetinit.get();
    }
    const DownloadResult r = Core::GisApi::downloadInstaller(*client, plan, config_.dosar, progres_);
    switch (r.kind) {
    case DownloadResult::Network: return esueaza(EsecFlux::Legatura);
    case DownloadResult::Size: return esueaza(EsecFlux::Marime);
    case DownloadResult::Checksum: return esueaza(EsecFlux::Potrivire);
    case DownloadResult::FileSystem: return esueaza(EsecFlux::Salvare);
    case DownloadResult::Cancelled: stare_.store(kFluxAnulat); return;
    case DownloadResult::Ok: break;
    }
    {
        std::lock_guard lock(mutex_);
        instalator_ = r.path;
    }
    stare_.store(kFluxVerifica);
    const SemnaturaVerdict verdict = config_.verifica ? config_.verifica(r.path) : SemnaturaVerdict::Nesemnat;
    if (progres_.cancel.load()) {
        stergeInstalatorFlux(r.path);
        stare_.store(kFluxAnulat);
    } else if (verdict != SemnaturaVerdict::Buna) {
        stergeInstalatorFlux(r.path);
        esueaza(EsecFlux::Semnatura);
    } else {
        stare_.store(kFluxVerificat);
    }
}

void ActualizareFlux::avanseaza() {
    std::int32_t asteptat = kFluxVerificat;
    if (!stare_.compare_exchange_strong(asteptat, kFluxPredare)) return;
    if (fir_.joinable()) fir_.join();
    const fs::path cale = instalator();
    if (progres_.cancel.load()) {
        stare_.store(kFluxAnulat);
        return;
    }
    if (!Core::GisApi::FisierulSePotriveste(cale, plan_.bytes, plan_.sha256)) {
        stergeInstalatorFlux(cale);
        return esueaza(EsecFlux::Potrivire);
    }
    if (config_.faraLansare) {
        stare_.store(kFluxPornit);
        return;
    }
    if (config_.lanseaza && config_.lanseaza(cale, plan_)) stare_.store(kFluxPornit);
    else esueaza(EsecFlux::Pornire);
}

void PuneConfigFlux(std::function<ActualizareFlux::Config()> fabrica) { gFabrica = std::move(fabrica); }

ActualizareFlux& Flux() {
    if (!gFlux) gFlux = std::make_unique<ActualizareFlux>(gFabrica ? gFabrica() : detail::ConfigImplicitaFlux());
    return *gFlux;
}

void OpresteActualizarea() {
    if (!gFlux) return;
    gFlux->opreste();
    gFlux.reset();
}

}  // namespace QV::AcBridge
