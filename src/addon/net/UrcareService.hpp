#pragma once
// The continuous upload of the plan to the planning platform. The user's side (the published
// state, the link to the platform plan kept in the project, the places and the questions, start,
// stop, the office's jobs) runs on the host's main thread; each send or removal is prepared there
// and carried out on the service's one worker thread, whose results come back through the
// main-thread executor. A result made for an earlier project (see `laEvenimentProiect`) is dropped.
//
// Stopping the upload and changing project stop a running send only between its batches; the
// destructor does not wait for that: it aborts the request in flight and returns as soon as the
// worker has seen it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "acbridge/common/ObserverHub.hpp"
#include "addon/net/Urcare.hpp"
#include "addon/net/urcare/LegaturaPlan.hpp"
#include "addon/net/urcare/LucrariNimbara.hpp"
#include "addon/net/urcare/StareUrcare.hpp"

namespace QV::AcBridge {
class IAddOnObjectStore;
class ISursaUrcare;
}  // namespace QV::AcBridge
namespace QV::Core::Threads {
class IMainThreadExecutor;
}
namespace QV::Core::GisApi {
class IClientPlanuri;
class IClientNimbara;
}  // namespace QV::Core::GisApi
namespace QV::Core::Nimbara {
struct ElementUrcare;
}

namespace QV::Addon::Svc {

class ProjectService;

class UrcareService final : public IUrcareGhid {
public:
    using HartaElemente = std::map<std::string, Core::Nimbara::ElementUrcare>;
    using HartaTexte = std::map<std::string, std::vector<std::string>>;
    // The outcome of a send or a removal.
    using Rezultat = Core::Nimbara::RezultatTrecere;

    struct Config {
        Core::Threads::IMainThreadExecutor* executor = nullptr;
        AcBridge::ISursaUrcare* sursa = nullptr;
        ProjectService* proiect = nullptr;
        AcBridge::IAddOnObjectStore* obiecte = nullptr;
        // The validation status JSON; the upload reads its "valabila".
        std::function<nlohmann::json()> stareValidare;
        // The plan's elements by id, given each element's regulation texts.
        std::function<Core::Result<HartaElemente>(const HartaTexte&)> citesteElementele;
        // A client of the plans service with the current sign-in, null when there is none. Every
        // request it makes is aborted once `anulare` is raised.
        std::function<std::unique_ptr<Core::GisApi::IClientPlanuri>(const std::atomic<bool>* anulare)> clientPlanuri;
        // The local time of day, "%H:%M".
        std::function<std::string()> ceas;
        bool cheieMica = true;
        // The unit of every retry delay, in milliseconds.
        std::int64_t unitateMs = 1000;
        // A platform client for the platform's address, null when none can be made.
        std::function<std::unique_ptr<Core::GisApi::IClientNimbara>(const std::string& adresa,
                                                                     const std::atomic<bool>* anulare)>
            clientNimbara;
        // Asks for a revalidation of the plan.
        std::function<void()> cereValidare;
    };

    // Starts the worker; the state is "Nimic" and no question waits.
    explicit UrcareService(Config config);
    ~UrcareService() override;
    UrcareService(const UrcareService&) = delete;
    UrcareService& operator=(const UrcareService&) = delete;

    VedereUrcare stare() const override;
    Core::Status raspunde(bool accepta) override;
    Core::Status raspunsCopie(RaspunsCopie raspuns) override;
    Core::Status opresteUrcarea() override;
    Core::Status pornesteUrcarea() override;
    RaspunsLucrari lucrari(std::string_view cauta, bool proaspete) override;
    Core::Status alegeLucrare(std::string_view idLucrare) override;
    RaspunsLucrari planning(std::string_view titlu) override;

    // Called on every change of the published state; replaces the listener set before.
    void puneAscultator(std::function<void(const Core::Nimbara::StareUrcare&)> ascultator);
    // New, open, close and quit start over (open then tries at once); save and the Teamwork
    // exchanges try; every other event is ignored.
    void laEvenimentProiect(AcBridge::ProjectEvent eveniment);
    // Tries to upload now, or once the send in flight is back.
    void incearca();
    // As `incearca`, asking for a revalidation when the validation status is not fresh.
    void incearcaCuValidare();

    // The last error text, for the palettes; Romanian only.
    const std::string& eroare() const { return eroare_; }

    // One prepared send or removal.
    struct Pregatit {
        bool scoatere = false;
        std::string planId;
        std::shared_ptr<const HartaElemente> elemente;
        std::string nume;  // the project's name for the platform
        bool teamwork = false;
        std::string autor;  // the uploader's user name: the Teamwork user's, else the host's
        bool confirmaStergeri = false;
        std::filesystem::path baza;
        std::shared_ptr<Core::GisApi::IClientPlanuri> client;
        std::int32_t incercari = 0;
        std::string siruta;
        bool cereLucrari = false;
        std::optional<std::string> lucrare;
    };

private:
    // This computer's record of a plan: its upload base opened, the places it uploaded from, the
    // plan taken out from here, a start asked for here.
    struct Rezumat {
        bool deschisa = false;
        std::vector<std::string> locuri;
        bool scos = false;
        bool pornireCeruta = false;
    };
    struct RaspunsTrimitere;
    using Editor = std::function<void(Core::Nimbara::LegaturaPlan&, const std::vector<std::string>& locuri)>;

    void puneStare(Core::Nimbara::StareUrcare stare);
    void publica(Core::Nimbara::StareUrcare::Stare fel);
    void anunta();
    Core::Result<std::string> modificaLegatura(const Editor& editor);
    Rezumat citesteRezumat(const std::string& planId) const;
    std::shared_ptr<Core::GisApi::IClientPlanuri> faClient() const;

    void anuleaza();
    void programeaza(std::uint64_t unitati);
    std::optional<Pregatit> citesteLegatura();
    void pune(Pregatit p);
    void trimiteDrumul(Pregatit p);
    void trimiteScoaterea(Pregatit p);
    void reseteaza();
    void pregatesteSiPune();

    void bucla();
    void posteaza(std::function<void()> sarcina);
    RaspunsTrimitere ruleazaTrimiterea(const Pregatit& p, const std::atomic<bool>* anulare,
                                       std::uint64_t generatie, const std::weak_ptr<int>& viu);
    void laRezultat(const RaspunsTrimitere& r, std::uint64_t generatie);
    void laScoatere(Core::GisApi::FelRaspuns fel, std::optional<std::int32_t> dupa, bool gata, std::uint64_t generatie);

    // The office's jobs through the plans service's ticket: the answer code and, for 0, the list.
    std::pair<std::int32_t, std::optional<Core::Nimbara::ListaLucrari>> citesteLucrarile(
        Core::GisApi::IClientPlanuri& client, const HartaElemente* elemente, const std::string& siruta,
        const std::optional<Core::Nimbara::ListaLucrari>& curenta) const;

    const Config cfg_;

    // Main thread only.
    Core::Nimbara::StareUrcare stareCurenta_;
    std::function<void(const Core::Nimbara::StareUrcare&)> ascultator_;
    std::string ora_;
    std::int32_t intrebare_ = 0;  // 0 none, 1 copied project, 2 held-back deletions
    std::string locIntrebare_;
    std::string eroare_;
    bool confirmaStergeri_ = false;
    std::optional<Core::Nimbara::ListaLucrari> lista_;
    Rezultat ultimulRezultat_;
    std::int32_t inCurs_ = 0;
    bool amanat_ = false;
    bool cereValidarea_ = false;
    bool blocat_ = false;
    std::int32_t esecuri_ = 0;
    std::uint64_t generatie_ = 0;
    bool lucrariInCurs_ = false;

    // Shared with the worker, under `mutex_`.
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> coada_;
    std::chrono::steady_clock::time_point termen_{};
    std::uint64_t generatieTermen_ = 0;
    bool armat_ = false;
    bool opreste_ = false;
    std::shared_ptr<std::atomic<bool>> anulareCurenta_;

    // Raised by the destructor alone: every client the service made aborts its request.
    const std::shared_ptr<std::atomic<bool>> inchidere_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<int> viu_ = std::make_shared<int>(0);
    std::thread fir_;
};

}  // namespace QV::Addon::Svc
