#pragma once
// One installer download from the user's "Update" click to a verified installer in the download
// folder: the download and the signature check run on a thread of their own; the update window
// reads the progress, the state and the failure kind from atomic fields on every refresh.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "addon/update/Instalator.hpp"

namespace QV::AcBridge {

// Public states, as the window reads them.
enum class StareFlux : std::int32_t { Inactiv = 0, Descarca = 1, Verifica = 2, Pornit = 3, Esuat = 4 };

enum class EsecFlux : std::int32_t { Legatura = 0, Marime = 1, Potrivire = 2, Semnatura = 3, Salvare = 4, Pornire = 5 };

class ActualizareFlux {
public:
    struct Config {
        std::shared_ptr<Core::Net::IHttpClient> client;
        std::filesystem::path dosar;
        std::function<SemnaturaVerdict(const std::filesystem::path&)> verifica;
        // Starts the installer; none here: this system never runs what it downloads.
        std::function<bool(const std::filesystem::path&, const Core::GisApi::DirectDownload&)> lanseaza;
        // On: a verified installer is left in the folder for the user, and counts as started.
        bool faraLansare = false;
        std::int32_t pauzaMs = 0;
    };

    explicit ActualizareFlux(Config config);
    ~ActualizareFlux();
    ActualizareFlux(const ActualizareFlux&) = delete;
    ActualizareFlux& operator=(const ActualizareFlux&) = delete;

    // Main thread.
    void porneste(const Core::GisApi::DirectDownload& plan);
    void avanseaza();
    // Any thread.
    StareFlux stare() const;
    // 0 never started, 1 downloading, 2 checking the signature, 3 verified and waiting for the
    // main thread, 4 being handed over, 5 started (or left for the user), 6 failed, 7 cancelled.
    std::int32_t stareInterna() const { return stare_.load(); }
    std::uint64_t octeti() const { return progres_.bytes.load(); }
    std::uint64_t total() const { return total_.load(); }
    EsecFlux esec() const { return static_cast<EsecFlux>(esec_.load()); }
    void anuleaza() { progres_.cancel.store(true); }
    void opreste();

    const std::filesystem::path& dosar() const { return config_.dosar; }
    bool faraLansare() const { return config_.faraLansare; }
    // The installer's path once downloaded (empty before).
    std::filesystem::path instalator() const;

private:
    void descarca(Core::GisApi::DirectDownload plan);
    void esueaza(EsecFlux fel);

    Config config_;
    Core::GisApi::DirectDownload plan_;
    Core::GisApi::DownloadProgress progres_;
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::int32_t> stare_{0};
    std::atomic<std::int32_t> esec_{0};
    mutable std::mutex mutex_;
    std::filesystem::path instalator_;
    std::thread fir_;
};

// The process-wide flow, built on first use with the plain transport, the data root's
// "actualizare" folder, the signer check and the no-launch switch on. Main thread only.
ActualizareFlux& Flux();
// The add-on's unload: stops the flow, destroys it and forgets it.
void OpresteActualizarea();
// Tests replace what `Flux` builds the flow with (nothing: the default).
void PuneConfigFlux(std::function<ActualizareFlux::Config()> fabrica);

namespace detail {
ActualizareFlux::Config ConfigImplicitaFlux();
}  // namespace detail

}  // namespace QV::AcBridge
