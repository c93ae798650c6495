#pragma once
// The upload service over the stand-in host's add-on objects, in a temporary data root: an upload
// source the test sets, a main thread the test drains by hand, the plan's elements and the
// validation status as the test gives them, and plans clients for a loopback address over the real
// transport.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/MainThreadExecutor.hpp"
#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "acbridge/urcare/ISursaUrcare.hpp"
#include "acbridge/web/CurlHttpClient.hpp"
#include "addon/net/NimbaraClient.hpp"
#include "addon/net/PlanuriClient.hpp"
#include "addon/net/UrcareService.hpp"
#include "addon/net/urcare/BazaUrcare.hpp"
#include "addon/net/urcare/LegaturaPlan.hpp"
#include "addon/QueueExecutor.hpp"
#include "addon/svc/ProjectService.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "export/PlanElements.hpp"
#include "store/SqliteDb.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc::UrcareTest {

using Core::Nimbara::StareUrcare;
using Stare = StareUrcare::Stare;

class SursaDeTest final : public AcBridge::ISursaUrcare {
public:
    AcBridge::StareaUrcarii stare{true, "PUZ", "179132", "Cluj-Napoca"};
    AcBridge::IdentitateProiect proiect{false, false, "/lucru/Casa Pop.pln", ""};
    std::string nume = "Casa Pop";
    AcBridge::StareaUrcarii stareaUrcarii() override { return stare; }
    AcBridge::IdentitateProiect fisierulProiectului() override { return proiect; }
    std::string numeleProiectului() override { return nume; }
    std::string autor = "ana.pop";
    std::string numeleAutorului() override { return autor; }
    AcBridge::HartaTexte hartaFisierelor(const nlohmann::json&) override { return {}; }
};

// Plan elements with distinct digests; ids are version-4 UUID texts in byte order.
inline UrcareService::HartaElemente elementeDeTest(int n) {
    UrcareService::HartaElemente harta;
    for (int i = 0; i < n; ++i) {
        Core::Nimbara::ElementUrcare e;
        e.id = Core::Uuid::random().toString();
        e.strat = "zfpropusa";
        e.atribute = nlohmann::json::object();
        e.eticheta = "Z" + std::to_string(i);
        e.c = std::string(64, static_cast<char>('a' + i % 6));
        harta.emplace(e.id, e);
    }
    return harta;
}

class UrcareFixture : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    AcBridge::detail::GeoRefImpl geo{host};
    ProjectService project{objects, geo};
    ::QV::Test::QueueExecutor main;
    SursaDeTest sursa;
    AcBridge::CurlHttpClient transport;
    // Where the plans clients go; empty: no client can be made.
    std::string bazaPlanuri;
    bool valabila = true;
    UrcareService::HartaElemente elemente = elementeDeTest(3);
    std::function<std::unique_ptr<Core::GisApi::IClientNimbara>(const std::string&)> platforma;
    std::atomic<int> clientiFacuti{0};
    int validariCerute = 0;
    std::vector<StareUrcare> stari;
    std::unique_ptr<UrcareService> urcare;

    void SetUp() override { Limba::Seteaza(Limba::kRomana); }
    void TearDown() override { urcare.reset(); }

    UrcareService::Config config() {
        UrcareService::Config c;
        c.executor = &main;
        c.sursa = &sursa;
        c.proiect = &project;
        c.obiecte = &objects;
        c.stareValidare = [this] { return nlohmann::json{{"valabila", valabila}}; };
        c.citesteElementele = [this](const UrcareService::HartaTexte&) -> Core::Result<UrcareService::HartaElemente> {
            return elemente;
        };
        c.clientPlanuri = [this](const std::atomic<bool>* anulare) -> std::unique_ptr<Core::GisApi::IClientPlanuri> {
            ++clientiFacuti;
            if (bazaPlanuri.empty()) return nullptr;
            return std::make_unique<Core::GisApi::PlanuriClient>(transport, bazaPlanuri, "T", "", anulare);
        };
        c.ceas = [] { return std::string("12:34"); };
        c.unitateMs = 10;
        c.clientNimbara = [this](const std::string& adresa,
                                 const std::atomic<bool>*) -> std::unique_ptr<Core::GisApi::IClientNimbara> {
            return platforma ? platforma(adresa) : nullptr;
        };
        c.cereValidare = [this] { ++validariCerute; };
        return c;
    }

    void porneste() {
        urcare = std::make_unique<UrcareService>(config());
        urcare->puneAscultator([this](const StareUrcare& s) { stari.push_back(s); });
    }

    // A configured project whose record holds `legatura`.
    Core::Model::ProjectPins configureaza(const Core::Nimbara::LegaturaPlan& legatura = {}) {
        Core::Model::ProjectPins pins;
        pins.projectGuid = Core::Uuid::random();
        pins.legaturaNimbara = legatura.inCbor();
        EXPECT_TRUE(project.savePins(pins));
        return pins;
    }
    Core::Nimbara::LegaturaPlan legaturaSalvata() {
        auto pins = project.loadPins();
        EXPECT_TRUE(pins);
        auto l = Core::Nimbara::LegaturaPlanDinCbor(pins->legaturaNimbara);
        EXPECT_TRUE(l);
        return *l;
    }
    std::string planId() {
        auto pins = project.loadPins();
        return Core::Nimbara::IdPlan(legaturaSalvata(), *pins);
    }
    std::string meta(const std::string& cheie) {
        auto db = Core::Nimbara::BazaUrcare::deschide(*Core::Nimbara::BazaUrcare::cale(planId()));
        EXPECT_TRUE(db);
        return db ? Core::Nimbara::BazaUrcare::citesteMeta(**db, cheie).value_or("?") : "?";
    }

    // Runs the main thread's tasks until the published state is `fel`; false after a generous
    // ceiling, which only guards against a hang.
    bool asteaptaStarea(Stare fel, std::size_t deLa = 0) {
        const auto limita = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limita) {
            main.drain();
            for (std::size_t i = deLa; i < stari.size(); ++i)
                if (stari[i].fel == fel) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::vector<Stare> feluri() const {
        std::vector<Stare> f;
        for (const auto& s : stari) f.push_back(s.fel);
        return f;
    }
};

}  // namespace QV::Addon::Svc::UrcareTest
