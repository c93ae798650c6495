#include "addon/update/ActualizareFlux.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.hpp"

namespace QV::AcBridge {
namespace {

namespace fs = std::filesystem;

std::string rezumatHex(const std::string& date) {
    unsigned char r[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(r, reinterpret_cast<const unsigned char*>(date.data()), date.size());
    return ::QV::Test::hex(std::vector<unsigned char>(r, r + sizeof r));
}

// Answers the installer's bytes in chunks; counts the downloads.
class ClientInstalator final : public Core::Net::IHttpClient {
public:
    explicit ClientInstalator(std::string corp) : corp_(std::move(corp)) {}
    std::atomic<int> descarcari{0};
    Core::Net::HttpResponse request(const std::string&, const std::string&, const std::vector<Core::Net::HttpHeader>&,
                                    const std::string&) override {
        return {false, 0, "", "neasteptat", {}};
    }
    Core::Net::HttpResponse download(const std::string&, const std::vector<Core::Net::HttpHeader>&,
                                     const Core::Net::HttpDownloadSink& sink) override {
        ++descarcari;
        for (std::size_t i = 0; i < corp_.size(); i += 1000)
            if (!sink.onChunk(reinterpret_cast<const std::uint8_t*>(corp_.data() + i), std::min<std::size_t>(1000, corp_.size() - i)))
                return {false, 0, "", "oprit", {}};
        return {true, 200, "", "", {}};
    }

private:
    std::string corp_;
};

// Waits until the flow's thread has ended its work (state neither downloading nor checking the
// signature), giving the main thread's hand-over a chance as the window's refresh does.
StareFlux asteaptaFluxul(ActualizareFlux& flux, bool avanseaza = false) {
    const auto termen = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < termen) {
        if (avanseaza) flux.avanseaza();
        const std::int32_t s = flux.stareInterna();
        if (s != 1 && s != 2 && !(avanseaza && s == 3)) return flux.stare();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return flux.stare();
}

class FluxTest : public ::testing::Test {
protected:
    const std::string date_ = std::string(25'000, 'i');
    Core::GisApi::DirectDownload plan_{"https://s.example/Quorvia-Setup-0.6.0.exe", "Quorvia-Setup-0.6.0.exe",
                                       rezumatHex(date_), 25'000, "0.6.0"};
    ::QV::Test::TempDir tmp_;
    std::shared_ptr<ClientInstalator> client_ = std::make_shared<ClientInstalator>(date_);
    std::vector<fs::path> verificate_;
    SemnaturaVerdict verdict_ = SemnaturaVerdict::Buna;

    ActualizareFlux::Config config() {
        ActualizareFlux::Config c;
        c.client = client_;
        c.dosar = tmp_ / "actualizare";
        c.verifica = [this](const fs::path& p) {
            verificate_.push_back(p);
            return verdict_;
        };
        c.faraLansare = true;
        return c;
    }
};

TEST_F(FluxTest, aVerifiedInstallerIsLeftInItsFolderAndNeverRun) {
    ActualizareFlux flux(config());
    EXPECT_EQ(flux.stare(), StareFlux::Inactiv);
    flux.porneste(plan_);
    EXPECT_EQ(flux.total(), 25'000u);
    EXPECT_EQ(asteaptaFluxul(flux, true), StareFlux::Pornit);
    EXPECT_EQ(flux.octeti(), 25'000u);
    EXPECT_EQ(flux.instalator(), tmp_ / "actualizare" / "Quorvia-Setup-0.6.0.exe");
    EXPECT_TRUE(Core::GisApi::FisierulSePotriveste(flux.instalator(), 25'000, plan_.sha256));
    ASSERT_EQ(verificate_.size(), 1u);

    // Again from a later window: the verified file is reused, still checked, with no download.
    flux.porneste(plan_);
    EXPECT_EQ(asteaptaFluxul(flux, true), StareFlux::Pornit);
    EXPECT_EQ(client_->descarcari.load(), 1);
    EXPECT_EQ(verificate_.size(), 2u);
}

TEST_F(FluxTest, failuresEndWithTheirKindAndNoInstallerLeft) {
    struct Caz {
        const char* ce;
        SemnaturaVerdict verdict;
        bool faraClient;
        bool faraLansare;
        bool inlocuit;
        EsecFlux esec;
    };
    const Caz cazuri[] = {
        {"foreign signer", SemnaturaVerdict::AltSemnatar, false, true, false, EsecFlux::Semnatura},
        {"unsigned", SemnaturaVerdict::Nesemnat, false, true, false, EsecFlux::Semnatura},
        {"no client", SemnaturaVerdict::Buna, true, true, false, EsecFlux::Legatura},
        {"replaced before the hand-over", SemnaturaVerdict::Buna, false, true, true, EsecFlux::Potrivire},
        {"launch wanted, none there", SemnaturaVerdict::Buna, false, false, false, EsecFlux::Pornire},
    };
    for (const Caz& c : cazuri) {
        verdict_ = c.verdict;
        ActualizareFlux::Config cfg = config();
        if (c.faraClient) cfg.client.reset();
        cfg.faraLansare = c.faraLansare;
        ActualizareFlux flux(cfg);
        flux.porneste(plan_);
        StareFlux s = asteaptaFluxul(flux);
        if (c.inlocuit) {
            ASSERT_EQ(s, StareFlux::Verifica) << c.ce;   // verified, waiting for the main thread
            ::QV::Test::writeFile(flux.instalator(), std::string(25'000, 'x'));
        }
        flux.avanseaza();
        s = flux.stare();
        EXPECT_EQ(s, StareFlux::Esuat) << c.ce;
        EXPECT_EQ(flux.esec(), c.esec) << c.ce;
        if (c.esec != EsecFlux::Pornire) {
            EXPECT_FALSE(fs::exists(tmp_ / "actualizare" / "Quorvia-Setup-0.6.0.exe")) << c.ce;
        }
        EXPECT_FALSE(fs::exists(tmp_ / "actualizare" / "Quorvia-Setup-0.6.0.exe.partial")) << c.ce;
    }
}

TEST_F(FluxTest, aCancelledDownloadReadsIdleAndANewOneStartsAfresh) {
    ActualizareFlux::Config cfg = config();
    cfg.verifica = [](const fs::path&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return SemnaturaVerdict::Buna;
    };
    ActualizareFlux flux(cfg);
    flux.porneste(plan_);
    flux.anuleaza();
    flux.opreste();
    EXPECT_EQ(flux.stare(), StareFlux::Inactiv);
    EXPECT_FALSE(fs::exists(tmp_ / "actualizare" / "Quorvia-Setup-0.6.0.exe.partial"));
    flux.porneste(plan_);
    EXPECT_EQ(asteaptaFluxul(flux, true), StareFlux::Pornit);
}

TEST_F(FluxTest, theProcessWideFlowIsBuiltOnceAndForgottenAtUnload) {
    PuneConfigFlux([this] { return config(); });
    ActualizareFlux& a = Flux();
    EXPECT_EQ(&a, &Flux());
    EXPECT_EQ(a.dosar(), tmp_ / "actualizare");
    a.porneste(plan_);
    OpresteActualizarea();
    OpresteActualizarea();
    PuneConfigFlux({});
}

}  // namespace
}  // namespace QV::AcBridge
