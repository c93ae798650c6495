#pragma once
// The sync coordinator over the stand-in host: its element store, geo-reference, property reader
// and add-on objects, a working store and journal in a temporary data root, the host's event loop
// as the main thread and the host's clock frozen, so that tests move time themselves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acbridge/common/AddOnObjectStore.hpp"
#include "acbridge/common/IElementStore.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "addon/AcRuntime.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/SyncCoordinator.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "core/UserData.hpp"
#include "store/Calc.hpp"
#include "store/Journal.hpp"
#include "store/WorkerPool.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc::SyncTest {

inline AcBridge::AcGuid ac(const Host::Guid& g) { return AcBridge::AcGuid{g.bytes}; }
inline Host::Guid hg(const AcBridge::AcGuid& g) {
    Host::Guid out;
    out.bytes = g.bytes;
    return out;
}
inline std::string key(const AcBridge::AcGuid& g) { return AcBridge::TextDinGuid(g); }

// The host's loop as the add-on's main thread.
class LoopExecutor final : public Core::Threads::IMainThreadExecutor {
public:
    explicit LoopExecutor(Host::Host& host) : host_(host) {}
    void post(std::function<void()> task) override { host_.loop().post(std::move(task)); }

private:
    Host::Host& host_;
};

inline std::vector<Host::Coord> rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

class SyncFixture : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    Host::Host host;
    AcRuntime runtime{host};
    const AcBridge::HostServices& services = runtime.services();
    LoopExecutor loop{host};
    Store::WorkingStore store;
    Store::Journal journal;
    Core::WorkerPool pool{2};
    Calc::ContextCalcul calc;
    JournalService journalService{journal, *services.addOnObjects};
    ProjectService project{*services.addOnObjects, *services.geoRef};
    ValidationService validation;
    std::unique_ptr<SyncCoordinator> sync = std::make_unique<SyncCoordinator>(
        *services.elements, *services.host, *services.geoRef, *services.propertyReader, store, calc, validation,
        journalService, project, loop, pool);
    int flushedCalls = 0;
    int modelChangedCalls = 0;
    std::vector<AcBridge::ProjectEvent> observed;

    void SetUp() override {
        Limba::Seteaza(Limba::kRomana);
        host.test().clock().setManual(1'000'000'000'000, 1'765'000'000'000);
        sync->setOnFlushed([this] { ++flushedCalls; });
        sync->setOnModelChanged([this] { ++modelChangedCalls; });
        sync->setProjectEventObserver([this](AcBridge::ProjectEvent e) { observed.push_back(e); });
    }

    void TearDown() override {
        if (sync) sync->stopObservers();
        sync.reset();
        Limba::Seteaza(Limba::kRomana);
    }

    void advanceMs(std::int64_t ms) { host.test().clock().advance(ms * 1'000'000); }
    // Runs the loop's tasks, a bounded number of them: a deferring flush posts itself again.
    std::size_t pump(std::size_t limit = 200) { return host.loop().runPending(limit); }
    // Lets the quiet period pass and runs everything that is due.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            advanceMs(200);
            pump();
        }
    }

    Host::Code step(const std::function<Host::Code()>& body) { return host.undo().run("test", body); }

    std::int32_t layer(const std::string& name) {
        Host::Attribute a;
        a.type = Host::AttributeType::Layer;
        a.name = name;
        a.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
        EXPECT_EQ(Host::kOk, step([&] { return host.attributes().create(a); }));
        return a.index;
    }
    std::int32_t ownLayer(const std::string& schemaLayer) { return layer(AcBridge::NumeStratPropriu(schemaLayer)); }

    // A zone on the layer; with an identity when `feature` is given.
    AcBridge::AcGuid zone(std::int32_t layerIndex, std::vector<Host::Coord> outline,
                          std::optional<Core::Uuid> feature = std::nullopt, std::string number = "L1") {
        auto e = host.elements().defaults(Host::ElementType::Zone);
        EXPECT_TRUE(e.has_value());
        e->layer = layerIndex;
        auto& z = std::get<Host::ZoneData>(e->body);
        z.outline = Host::Outline::fromRings({std::move(outline)});
        z.number = number;
        if (feature) e->userData = identityOf(*feature, "ZFPropusa");
        Host::Guid made;
        EXPECT_EQ(Host::kOk, step([&] {
                      auto r = host.elements().create(*e);
                      if (!r) return r.error();
                      made = *r;
                      return Host::kOk;
                  }));
        return ac(made);
    }

    static Host::UserData identityOf(const Core::Uuid& feature, const std::string& schemaLayer) {
        Core::UserData ud;
        ud.featureUuid = feature;
        ud.schemaLayerId = schemaLayer;
        ud.generation = 1;
        Host::UserData h;
        h.version = ud.udVersion;
        h.bytes = Core::UserDataCodec::encode(ud);
        return h;
    }

    std::optional<Core::UserData> identity(const AcBridge::AcGuid& g) {
        auto ud = services.elements->userData(g);
        if (!ud) return std::nullopt;
        return *ud;
    }

    // An own change, as the feature services report it.
    void own(const AcBridge::AcGuid& g, AcBridge::ElementEventCause cause) {
        AcBridge::ElementEvent e;
        e.guid = g;
        e.cause = cause;
        e.time = host.test().clock().steadyNanos();
        e.own = true;
        sync->onElementEvent(e);
    }
    void hostEvent(const AcBridge::AcGuid& g, AcBridge::ElementEventCause cause) {
        AcBridge::ElementEvent e;
        e.guid = g;
        e.cause = cause;
        e.time = host.test().clock().steadyNanos();
        sync->onElementEvent(e);
    }

    // The project's store folder once the first flush opened it.
    std::filesystem::path projectFolder() { return store.databasePath().parent_path(); }

    std::vector<Store::JournalRow> journalRows() {
        std::vector<Store::JournalRow> out;
        auto* db = journal.connection();
        if (!db) return out;
        auto stmt = db->prepare("SELECT seq, uuid, gen, kind, old_blob, new_blob, author, ts, cause FROM qv_history ORDER BY seq");
        EXPECT_TRUE(stmt.has_value());
        if (!stmt) return out;
        while (true) {
            auto row = stmt->step();
            if (!row || !*row) break;
            Store::JournalRow r;
            r.seq = stmt->columnInt64(0);
            r.uuid = std::string(stmt->columnText(1));
            r.gen = stmt->columnInt64(2);
            r.kind = std::string(stmt->columnText(3));
            auto o = stmt->columnBlob(4);
            r.old_blob.assign(o.begin(), o.end());
            auto n = stmt->columnBlob(5);
            r.new_blob.assign(n.begin(), n.end());
            r.author = std::string(stmt->columnText(6));
            r.ts = std::string(stmt->columnText(7));
            r.cause = std::string(stmt->columnText(8));
            out.push_back(std::move(r));
        }
        return out;
    }

    // The feature the store links to the element, empty when none.
    std::string featureOf(const AcBridge::AcGuid& g) {
        return storeText("SELECT feature_uuid FROM qv_link WHERE ac_guid='" + key(g) + "'");
    }

    // One value of the store, as text ("" for none).
    std::string storeText(const std::string& sql) {
        auto* db = store.connection();
        if (!db) return "<closed>";
        auto stmt = db->prepare(sql);
        EXPECT_TRUE(stmt.has_value()) << sql;
        if (!stmt) return "<bad sql>";
        auto row = stmt->step();
        if (!row || !*row) return "";
        return std::string(stmt->columnText(0));
    }
};

}  // namespace QV::Addon::Svc::SyncTest
