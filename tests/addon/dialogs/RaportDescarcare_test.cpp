// The add-on unloaded while a feedback send is held by its route: FreeData waits for the send
// thread, so nothing of the add-on runs after it (the sanitized suite runs this under
// AddressSanitizer), and after the next loading in the same process "Trimite" sends again.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/AddOnFixture.hpp"
#include "addon/dialogs/RaportController.hpp"
#include "addon/dialogs/RaportDialog.hpp"
#include "core/Dosare.hpp"

namespace QV::Addon::TestRaportDescarcare {
namespace {

using nlohmann::json;
using AcBridge::RaportDialog;
using TestHelpers::AddOnTest;

// A route that holds the send until the test lets it go.
struct Zavor {
    std::mutex mutex;
    std::condition_variable cv;
    bool inceput = false;
    bool eliberat = false;
    bool terminat = false;
};

class RaportDescarcare : public AddOnTest {
protected:
    void SetUp() override {
        AddOnTest::SetUp();
        // No first-start toolbar: only the palette's work goes through the loop.
        std::filesystem::create_directories(Dosare::Radacina());
        ::QV::Test::writeFile(Dosare::Radacina() / "toolbar-intro.marker", "shown\n");
    }

    void deschideSiTrimite(const std::string& text) {
        ASSERT_EQ(Host::kOk, host->windows().chooseMenuItem(32517, 1));
        host->loop().runPending();
        const std::int32_t ref = RaportDialog::RefId();
        ASSERT_TRUE(host->windows().window(ref)->visible);
        ASSERT_TRUE(host->windows().fire({ref, RaportDialog::kText, "change", text}).has_value());
        ASSERT_TRUE(host->windows().fire({ref, RaportDialog::kAcord, "click", {}}).has_value());
        ASSERT_TRUE(host->windows().fire({ref, RaportDialog::kTrimite, "click", {}}).has_value());
    }

    std::string stare() { return host->windows().item(RaportDialog::RefId(), RaportDialog::kStare)->text; }
};

TEST_F(RaportDescarcare, unloadingWaitsForAHeldSendAndTheNextLoadSendsAgain) {
    ASSERT_EQ(0, start());
    auto zavor = std::make_shared<Zavor>();
    AcBridge::EndpointPane::instance().registerEndpoint("sendUxFeedback", [zavor](const json&) {
        std::unique_lock lock(zavor->mutex);
        zavor->inceput = true;
        zavor->cv.notify_all();
        zavor->cv.wait(lock, [&] { return zavor->eliberat; });
        zavor->terminat = true;
        return json{{"ok", true}, {"data", {{"sent", true}}}};
    });
    deschideSiTrimite("harta nu se încarcă");
    {
        std::unique_lock lock(zavor->mutex);
        ASSERT_TRUE(zavor->cv.wait_for(lock, std::chrono::seconds(30), [&] { return zavor->inceput; }));
    }
    EXPECT_EQ("Trimit raportul...", stare());

    // The route lets go only after the unload has begun.
    std::thread elibereaza([zavor] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::lock_guard lock(zavor->mutex);
        zavor->eliberat = true;
        zavor->cv.notify_all();
    });
    ASSERT_EQ(0, FreeData());
    {
        std::lock_guard lock(zavor->mutex);
        EXPECT_TRUE(zavor->terminat) << "FreeData returned while the send was still running";
    }
    elibereaza.join();
    EXPECT_FALSE(AcBridge::RaportController::Ocupat());

    // The next loading in this process (by a fresh host, which holds the menus anew): its send
    // runs and its answer is shown.
    host = std::make_unique<Host::Host>();
    SeteazaGazda(host.get());
    ASSERT_EQ(0, start());
    int trimise = 0;
    AcBridge::EndpointPane::instance().registerEndpoint("sendUxFeedback", [&trimise](const json&) {
        ++trimise;
        return json{{"ok", true}, {"data", {{"sent", true}}}};
    });
    deschideSiTrimite("din nou");
    for (int i = 0; i < 3000 && stare() != "Trimis. Mulțumim."; ++i) {
        host->loop().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ("Trimis. Mulțumim.", stare());
    EXPECT_EQ(1, trimise);
}

}  // namespace
}  // namespace QV::Addon::TestRaportDescarcare
