#pragma once
// The validation service over the stand-in host, a real working store in a temporary data root,
// rule packs installed into that root, a clock moved by hand and a main-thread executor whose
// delayed tasks become due when the hand clock reaches them (as the executor's timer thread would
// post them).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/features/ValidationService.hpp"
#include "store/ReadSnapshot.hpp"
#include "addon/svc/ProjectService.hpp"
#include "addon/svc/UatAnchorStore.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"
#include "rules/ExecutorRegistry.hpp"
#include "rules/RuleRunner.hpp"
#include "store/StoreTestUtil.hpp"
#include "store/WorkerPool.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc::ValTest {

namespace fs = std::filesystem;

class HandExecutor final : public Core::Threads::IMainThreadExecutor {
public:
    explicit HandExecutor(const std::int64_t& nowMs) : now_(nowMs) {}

    void post(std::function<void()> task) override {
        std::lock_guard lock(m_);
        if (failPosts > 0) {
            --failPosts;
            throw std::runtime_error("main-thread queue refused the task");
        }
        queue_.push_back(std::move(task));
    }
    void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override {
        std::lock_guard lock(m_);
        ++delayedPosts;
        delayed_.emplace(now_ + delay.count(), std::move(task));
    }

    // Posts the delayed tasks that are due now, then runs the queue until it is empty.
    void runDue() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(m_);
                while (!delayed_.empty() && delayed_.begin()->first <= now_) {
                    queue_.push_back(std::move(delayed_.begin()->second));
                    delayed_.erase(delayed_.begin());
                }
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            ++ran;
            task();
        }
    }
    // Runs only the delayed tasks that are due (the debounce checks), leaving posted ones queued:
    // a job's continuations then wait, as when the main loop has not come round to them yet.
    void runDueDelayedOnly() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(m_);
                if (delayed_.empty() || delayed_.begin()->first > now_) return;
                task = std::move(delayed_.begin()->second);
                delayed_.erase(delayed_.begin());
            }
            ++ran;
            task();
        }
    }

    std::size_t queued() {
        std::lock_guard lock(m_);
        return queue_.size() + delayed_.size();
    }

    int failPosts = 0;  // under the lock
    int delayedPosts = 0;
    int ran = 0;

private:
    const std::int64_t& now_;
    std::mutex m_;
    std::deque<std::function<void()>> queue_;
    std::multimap<std::int64_t, std::function<void()>> delayed_;
};

inline nlohmann::json ruleRecord(const std::string& nr, int type, int alert, const std::string& layer) {
    return {{"numar_regula", nr},
            {"tip_regula_id", type},
            {"tip_alerta_id", alert},
            {"valoare_regula", "-"},
            {"formula_regula", layer},
            {"descriere", "Regula " + nr},
            {"definitie_tehnica", "definitie " + nr},
            {"pass_alerta", "trece " + nr},
            {"fail_alerta", "nu trece " + nr},
            {"error_alerta", "eroare " + nr},
            {"mesaj_modificare", "corectati " + nr},
            {"eroare_modificare", "rulati validatorul oficial"}};
}

// PlanSpatial holds data (blocker); ZFPropusa geometries are valid (warning).
inline nlohmann::json smallRules() {
    return nlohmann::json::array({ruleRecord("20", 20, 1, "PlanSpatial"), ruleRecord("31", 31, 2, "ZFPropusa")});
}

class ValidationFixture : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;
    AcRuntime runtime{host};
    ProjectService project{*runtime.services().addOnObjects, *runtime.services().geoRef};
    Store::WorkingStore store;
    Rules::ExecutorRegistry registry;
    Rules::RuleRunner runner{registry, store};
    std::int64_t clockMs = 1'000;
    HandExecutor main{clockMs};
    std::unique_ptr<Core::WorkerPool> pool = std::make_unique<Core::WorkerPool>(0);
    std::unique_ptr<ValidationService> service;
    Core::Uuid projectGuid = Store::TestUtil::uuidOf(0xA0);

    int started = 0;
    std::vector<std::optional<Tier1Summary>> finished;

    void SetUp() override { makeService(); }

    void makeService() {
        service = std::make_unique<ValidationService>(
            *runtime.services().host, runner, registry, store, nullptr, project, runtime.services().addOnObjects,
            main, [this] { return readUatAnchor(*runtime.services().addOnObjects); }, *pool);
        service->setClock([this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clockMs)); });
        service->setRunCallbacks([this] { ++started; },
                                 [this](const Tier1Summary* s) {
                                     finished.push_back(s ? std::optional<Tier1Summary>(*s) : std::nullopt);
                                 });
    }

    void usePool(unsigned threads) {
        service.reset();
        pool = std::make_unique<Core::WorkerPool>(threads);
        makeService();
    }

    void advanceTo(std::int64_t ms) {
        clockMs = ms;
        main.runDue();
    }

    // A pack folder in the data root's pack folder, unsigned (the built-in trust does not require
    // a signature).
    void installPack(const std::string& id, const nlohmann::json& rules, const std::string& validatorLine = "kit") {
        const fs::path dir = Dosare::Rulepacks() / id;
        fs::create_directories(dir);
        const nlohmann::json manifest = {{"packFormatVersion", 1}, {"packId", id},
                                         {"planType", "PUZ"},      {"validatorLine", validatorLine},
                                         {"kitVersion", "3.1.0"},  {"templateVersion", "2.0"}};
        ::QV::Test::writeFile(dir / "manifest.json", manifest.dump());
        ::QV::Test::writeFile(dir / "reguli_date_gpkg.json", rules.dump());
    }

    // The demo pack the build signs, copied into the data root.
    void installDemoPack() {
        const fs::path from = ::QV::Test::buildDir() / "src" / "rules" / "packs" / "rulepacks";
        ASSERT_TRUE(fs::is_directory(from / "quorvia-demo-puz")) << from;
        fs::create_directories(Dosare::Rulepacks());
        fs::copy(from, Dosare::Rulepacks(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    void pin(const std::string& packId, std::optional<Core::Uuid> guid = std::nullopt) {
        Core::Model::ProjectPins pins;
        pins.projectGuid = guid.value_or(projectGuid);
        pins.rulepackId = packId;
        ASSERT_TRUE(project.savePins(pins).has_value());
    }

    void openStore() { ASSERT_TRUE(store.openForProject(projectGuid).has_value()); }

    void addPlanSpatial(std::uint8_t n = 1) {
        ASSERT_TRUE(store.upsertFeature(Store::TestUtil::zone(n, 1, "L1a", "PlanSpatial", 500)).has_value());
    }

    // A small project ready for runs: the small pack pinned, an open store with a study area and
    // one zone.
    void readyProject() {
        installPack("mic", smallRules());
        pin("mic");
        openStore();
        addPlanSpatial();
        ASSERT_TRUE(store.upsertFeature(Store::TestUtil::zone(2, 1)).has_value());
    }
};

}  // namespace QV::Addon::Svc::ValTest
