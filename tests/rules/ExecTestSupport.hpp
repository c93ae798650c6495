#pragma once
// A real working store in a temporary folder, filled through the store API, and one run context
// over it, for the executor tests: add features, then run one rule through the registry.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Geometry.hpp"
#include "core/Uuid.hpp"
#include "core/geos/GeosContext.hpp"
#include "export/ExportStage.hpp"
#include "rules/ExecutorRegistry.hpp"
#include "rules/RuleExecutor.hpp"
#include "store/FeatureHash.hpp"
#include "store/FeatureRepo.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/SchemaModel.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules::ExecTest {

using nlohmann::json;

inline Core::Geom::Geometry rect(double x, double y, double w, double h) {
    return Core::Geom::Geometry::fromRings({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}});
}

inline std::string statusText(OutcomeStatus s) {
    return s == OutcomeStatus::Pass ? "Pass" : s == OutcomeStatus::Fail ? "Fail" : "Error";
}

class Store {
public:
    Store() {
        auto r = store_.openDir(dir_.path() / "store");
        if (!r) ADD_FAILURE() << r.error().message;
    }

    // A feature with these attributes (any JSON object, written as the row's attribute text) and
    // geometry (none when empty). Answers its UUID text; features keep the order they were added in.
    std::string add(const std::string& layer, const json& attributes, const Core::Geom::Geometry& geometry = {}) {
        std::array<std::uint8_t, 16> bytes{};
        bytes.fill(0x22);
        bytes[14] = static_cast<std::uint8_t>(next_ >> 8);
        bytes[15] = static_cast<std::uint8_t>(next_ & 0xFF);
        bytes[6] = 0x40;
        bytes[8] = 0x80;
        ++next_;
        const auto uuid = Core::Uuid::fromBytes(bytes);
        Core::Model::AttributeMap none;
        const auto hash = QV::Store::FeatureHash::compute(geometry, none, layer);
        auto up = store_.upsertFeature(Core::Model::Feature(uuid, layer, geometry, none, 1, hash));
        if (!up) ADD_FAILURE() << up.error().message;
        sql("UPDATE qv_features SET attrs = ?2 WHERE feature_uuid = ?1", uuid.toString(), attributes.dump());
        return uuid.toString();
    }

    // Replaces a feature's stored geometry bytes as they stand (NULL for an empty list).
    void setBlob(const std::string& uuid, const std::vector<std::uint8_t>& blob) {
        auto st = store_.connection()->prepare("UPDATE qv_features SET geom = ?2 WHERE feature_uuid = ?1");
        ASSERT_TRUE(st);
        ASSERT_TRUE(st->bindText(1, uuid));
        if (blob.empty()) ASSERT_TRUE(st->bindNull(2));
        else ASSERT_TRUE(st->bindBlob(2, blob));
        ASSERT_TRUE(st->step());
    }

    void sql(const std::string& statement, const std::string& p1, const std::string& p2) {
        auto st = store_.connection()->prepare(statement);
        ASSERT_TRUE(st) << st.error().message;
        ASSERT_TRUE(st->bindText(1, p1));
        ASSERT_TRUE(st->bindText(2, p2));
        auto done = st->step();
        ASSERT_TRUE(done) << done.error().message;
    }

    QV::Store::WorkingStore& working() { return store_; }
    const std::filesystem::path& folder() const { return dir_.path(); }

private:
    QV::Test::TempDir dir_;
    QV::Store::WorkingStore store_;
    int next_ = 1;
};

// What one run hands its executors, beside the store.
struct Inputs {
    json pins = {{"validatorLine", "standard"}, {"kitVersion", "3.1.0"}, {"planType", "PUZ"}};
    Vocabularies vocabularies;
    const Core::Export::ExportStage* stage = nullptr;
    const Core::Geom::Geometry* anchor = nullptr;
    const std::string* siruta = nullptr;
    const std::string* today = nullptr;
    const Core::Model::SchemaModel* schema = nullptr;
    const FeatureSet* scope = nullptr;
    std::vector<QV::Store::ShrunkCacheWrite>* shrunkWrites = nullptr;
};

inline const ExecutorRegistry& registry() {
    static const ExecutorRegistry r;
    return r;
}

inline RuleRecord ruleOf(std::int32_t type, std::string formula, json value) {
    RuleRecord r;
    r.numar_regula = std::to_string(type);
    r.tip_regula_id = type;
    r.formula_regula = std::move(formula);
    r.valoare_regula = std::move(value);
    return r;
}

// Runs one rule of the type through the registry over a fresh snapshot of the store (or a
// snapshot that is not open when `store` is null). A Core::Error result fails the test.
inline RuleOutcome run(Store* store, const Inputs& in, std::int32_t type, std::string formula, json value) {
    const auto* executor = registry().find(type);
    EXPECT_NE(executor, nullptr) << type;
    if (!executor) return errorOutcome("no executor");
    QV::Store::ReadSnapshot snapshot =
        store ? QV::Store::openSnapshot(store->working()) : QV::Store::ReadSnapshot();
    Core::GeosContext geos;
    RunContext context(snapshot, geos, in.vocabularies, in.pins, in.stage, in.anchor, in.siruta, in.today, in.schema, {});
    context.scope = executor->acceptsScope() ? in.scope : nullptr;
    context.shrunkWrites = in.shrunkWrites;
    auto result = executor->execute(ruleOf(type, std::move(formula), std::move(value)), context);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
    return result ? *result : errorOutcome(result.error().message);
}

inline VocabEntry entry(std::string code, std::string longDefinition = {}, std::string alternative = {}) {
    return VocabEntry{std::move(code), std::move(longDefinition), std::move(alternative)};
}

}  // namespace QV::Rules::ExecTest

#include "support/CrossCheck.hpp"

namespace QV::Rules::ExecTest {

// Runs a script with Debian's Python in a temporary folder; its standard output, or a failed
// expectation when it exits non-zero.
inline std::string runPython(const std::string& script) {
    QV::Test::TempDir dir;
    QV::Test::writeFile(dir / "check.py", script);
    std::string out;
    const int rc = QV::Test::runCommand(QV::Test::systemPython() + " " + (dir / "check.py").string() + " 2>&1", &out);
    EXPECT_EQ(rc, 0) << out;
    return out;
}

inline std::vector<std::uint8_t> fromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Python that prints, one per line, "uuid valid area length" of every active feature of a layer
// in the store file, read with shapely from the blobs the store wrote.
inline std::string shapelyMeasures(const std::filesystem::path& storeFile, const std::string& layer) {
    return runPython(
        "import sqlite3, struct\n"
        "from shapely import wkb\n"
        "db = sqlite3.connect('" + storeFile.string() + "')\n"
        "rows = db.execute(\"SELECT f.feature_uuid, f.geom FROM qv_features f JOIN qv_schema_layers l ON f.layer_id = l.layer_id"
        " WHERE l.name = ? AND f.state = 'active' AND f.geom IS NOT NULL ORDER BY f.pk\", ('" + layer + "',))\n"
        "for uuid, blob in rows:\n"
        "    flags = blob[3]\n"
        "    env = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}[(flags >> 1) & 7]\n"
        "    g = wkb.loads(bytes(blob[8 + env:]))\n"
        "    print(uuid, int(g.is_valid), repr(g.area), repr(g.length))\n");
}

}  // namespace QV::Rules::ExecTest
