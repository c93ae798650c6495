// Layer dates and the plan approval date, against the stand-in host; the date rule against
// Python's date.fromisoformat and the fingerprint against hashlib and json.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "acbridge/common/AcGuid.hpp"
#include "addon/features/FeatureServiceFixture.hpp"

namespace QV::Addon::Svc::FeatureTest {
namespace {

using Core::ErrorCode;

class FeatureDates : public FeatureServiceTest {};

TEST_F(FeatureDates, layerDatesCheckTheColumnsAndTheDates) {
    struct Case {
        std::string layer;
        std::optional<std::string> aprob, exp;
        std::vector<std::string> written, ignored;
        std::string error;
    } cases[] = {
        {"ZFExistenta", "2024-01-02", "2030-01-02", {"Data_exp"}, {"Data_aprob"}, ""},
        {"ZFExistenta", "2024-01-02", std::nullopt, {}, {}, "'ZFExistenta' carries no validity date to write"},
        {"zfpropusa", "2024-01-02", std::nullopt, {}, {}, "'zfpropusa' carries no validity date to write"},
        {"ZFPropusa", std::nullopt, "", {"Data_exp"}, {}, ""},
        {"ZFPropusa", "2024-02-29", std::nullopt, {"Data_aprob"}, {}, ""},
        {"ZFPropusa", "2023-02-31", std::nullopt, {}, {}, "'Data_aprob' must be a date as YYYY-MM-DD, not '2023-02-31'"},
        {"ZFPropusa", "0000-01-01", std::nullopt, {}, {}, "'Data_aprob' must be a date as YYYY-MM-DD, not '0000-01-01'"},
        {"ZFPropusa", std::nullopt, "2023-2-3", {}, {}, "'Data_exp' must be a date as YYYY-MM-DD, not '2023-2-3'"},
        {"ZFPropusa", "2023/02/03", std::nullopt, {}, {}, "'Data_aprob' must be a date as YYYY-MM-DD, not '2023/02/03'"},
        {"ZFPropusa", "2023-13-01", std::nullopt, {}, {}, "'Data_aprob' must be a date as YYYY-MM-DD, not '2023-13-01'"},
    };
    const auto steps = host.undo().history().size();
    for (const auto& c : cases) {
        std::optional<std::string_view> a, e;
        if (c.aprob) a = *c.aprob;
        if (c.exp) e = *c.exp;
        auto r = service.setLayerDates(c.layer, a, e);
        if (!c.error.empty()) {
            ASSERT_FALSE(r) << c.error;
            EXPECT_EQ(r.error().code, ErrorCode::Invalid);
            EXPECT_EQ(r.error().message, c.error);
            EXPECT_EQ(r.error().where, "FeatureService::setLayerDates");
            continue;
        }
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->columnsWritten, c.written) << c.layer;
        EXPECT_EQ(r->columnsIgnored, c.ignored) << c.layer;
        EXPECT_EQ(r->features, 0u);
    }
    EXPECT_EQ(host.undo().history().size(), steps);
}

TEST_F(FeatureDates, layerDatesGoToEveryElementOfTheLayer) {
    const auto f = Core::Uuid::random();
    const auto a = zone("ZFPropusa", f, "ZF05");
    const auto b = zone("ZFPropusa", f, "ZF05", rect(20, 0, 30, 10));
    const auto existing = zone("ZFExistenta", Core::Uuid::random(), "ZF05", rect(40, 0, 50, 10));
    auto r = service.setLayerDates("ZFPropusa", "2024-04-29", "");
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->features, 2u);
    for (const auto& g : {a, b}) {
        EXPECT_EQ(userAttr(g, "Data_aprob"), "2024-04-29");
        EXPECT_EQ(userAttr(g, "Data_exp"), "");
        EXPECT_EQ(property(g, "Data_aprob"), "2024-04-29");
    }
    EXPECT_EQ(userAttr(existing, "Data_aprob"), "<none>");
    EXPECT_EQ(undoNames().back(), "Datele planului Quorvia");
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(FeatureDates, layerDatesReserveTheirElements) {
    const auto z = zone("ZFPropusa", Core::Uuid::random(), "ZF05");
    heldByColleague(z);
    const auto dump = host.project().dump();
    auto r = service.setLayerDates("ZFPropusa", "2024-04-29", std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(host.project().dump(), dump);
    EXPECT_EQ(userAttr(z, "Data_aprob"), "<none>");
    EXPECT_TRUE(reported.empty());
}

// The product's verdict on many candidate dates equals Python's reading within 1950-2100.
TEST_F(FeatureDates, dateRuleAgreesWithPythonFromIsoFormat) {
    std::vector<std::string> candidates{"2024-4-29", "2024-04-29 ", " 2024-04-29", "29.04.2024", "2024/04/29",
                                        "20240429", "2024-04-2x", "+2024-04-29", "2024-04-290", "١٩٩٠-01-01"};
    for (int year : {1900, 1949, 1950, 1999, 2000, 2023, 2024, 2100, 2101, 9999})
        for (int month : {0, 1, 2, 4, 12, 13})
            for (int day : {0, 1, 28, 29, 30, 31, 32}) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
                candidates.emplace_back(buf);
            }
    nlohmann::json product = nlohmann::json::array();
    for (const auto& c : candidates) product.push_back(service.setLayerDates("ZFPropusa", c, std::nullopt).has_value());

    const auto input = dir.path() / "dates.json";
    std::ofstream(input) << nlohmann::json(candidates).dump();
    const std::string python = QV::Test::systemPython();
    ASSERT_FALSE(python.empty()) << "python3 is a set-up requirement of the cross-checks";
    const auto script = dir.path() / "dates.py";
    std::ofstream(script) << R"PY(
import json, sys
from datetime import date
out = []
for s in json.load(open(sys.argv[1], encoding="utf-8")):
    try:
        d = date.fromisoformat(s)
        out.append(d.isoformat() == s and 1950 <= d.year <= 2100)
    except ValueError:
        out.append(False)
print(json.dumps(out))
)PY";
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " " + script.string() + " " + input.string(), &out), 0);
    const auto expected = nlohmann::json::parse(out);
    ASSERT_EQ(expected.size(), candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) EXPECT_EQ(product[i], expected[i]) << candidates[i];
}

class FeatureApproval : public FeatureServiceTest {
protected:
    AcGuid plan = make("PlanSpatial", rect(0, 0, 100, 100), identity("PlanSpatial", Core::Uuid::random()));
    Core::Uuid proposed = Core::Uuid::random();
    AcGuid p1 = zone("ZFPropusa", proposed, "ZF05", rect(0, 0, 10, 10));
    AcGuid p2 = zone("ZFPropusa", proposed, "ZF05", rect(20, 0, 30, 10));
    AcGuid zrs = zone("ZonaReglementareSuplimentara", Core::Uuid::random(), "ZRS01", rect(40, 0, 50, 10));
    AcGuid existing = zone("ZFExistenta", Core::Uuid::random(), "ZF05", rect(60, 0, 70, 10));
};

TEST_F(FeatureApproval, writesTheDateOnThePlanAndItsProposedZones) {
    auto r = service.puneDataAprobarii("2024-02-29", "");
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->zonePropuse, 1u);
    EXPECT_EQ(r->zoneSuplimentare, 1u);
    for (const auto& g : {plan, p1, p2, zrs}) EXPECT_EQ(userAttr(g, "Data_aprob"), "2024-02-29");
    for (const auto& g : {p1, p2, zrs}) EXPECT_EQ(property(g, "Data_aprob"), "2024-02-29");
    EXPECT_EQ(property(plan, "Data_aprob"), "<none>");
    EXPECT_EQ(userAttr(existing, "Data_aprob"), "<none>");
    EXPECT_EQ(undoNames().back(), "Data aprobarii planului Quorvia");
    EXPECT_EQ(reported.size(), 4u);
}

TEST_F(FeatureApproval, refusesWhatIsNotAnExactRealDay) {
    for (std::string bad : {"29.04.2024", "2024-4-29", " 2024-04-29", "2023-02-29", "1949-12-31", "2101-01-01", ""}) {
        auto r = service.puneDataAprobarii(bad, "");
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().code, ErrorCode::Invalid);
        EXPECT_EQ(r.error().message, "data aprobarii trebuie sa fie 'YYYY-MM-DD', nu '" + bad + "'");
    }
    EXPECT_TRUE(service.puneDataAprobarii("2100-12-31", ""));
}

TEST_F(FeatureApproval, fingerprintTiesTheConfirmationToThePreview) {
    auto targets = service.tinteleDatei();
    ASSERT_TRUE(targets);
    const auto fingerprint = FeatureService::approvalDateRecord(*targets, "2024-04-29");
    EXPECT_EQ(fingerprint.size(), 64u);
    EXPECT_EQ(fingerprint, FeatureService::approvalDateRecord(*targets, "2024-04-29"));
    EXPECT_NE(fingerprint, FeatureService::approvalDateRecord(*targets, "2024-04-30"));

    ASSERT_TRUE(acHost.runUndoable("delete", [&] { return elements.remove({p2}); }));
    auto r = service.puneDataAprobarii("2024-04-29", fingerprint);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::Conflict);
    EXPECT_EQ(r.error().message, "limita sau zonele propuse s-au schimbat de la previzualizare");
    EXPECT_EQ(userAttr(p1, "Data_aprob"), "<none>");

    targets = service.tinteleDatei();
    ASSERT_TRUE(targets);
    EXPECT_TRUE(service.puneDataAprobarii("2024-04-29", FeatureService::approvalDateRecord(*targets, "2024-04-29")));
}

TEST_F(FeatureApproval, withoutThePlanLimitNothingIsWritten) {
    ASSERT_TRUE(acHost.runUndoable("delete", [&] { return elements.remove({plan}); }));
    auto r = service.puneDataAprobarii("2024-04-29", "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::NotFound);
    EXPECT_EQ(r.error().message, "planul nu are inca limita (PlanSpatial)");
    EXPECT_EQ(r.error().where, "TinteleDatei");
}

TEST(ApprovalFingerprint, equalsPythonHashlibOfTheCanonicalJson) {
    TinteDatei targets;
    targets.etichete = {{"ffffffff-0000-0000-0000-000000000001", "ZFPropusa"},
                        {"00000000-0000-0000-0000-000000000002", "Zonă țărm"},
                        {"00000000-0000-0000-0000-000000000002", "PlanSpatial"}};
    const std::string date = "2024-04-29";
    const std::string product = FeatureService::approvalDateRecord(targets, date);

    QV::Test::TempDir dir;
    nlohmann::json input{{"date", date}, {"pairs", targets.etichete}};
    std::ofstream(dir / "in.json") << input.dump();
    std::ofstream(dir / "fp.py") << R"PY(
import hashlib, json, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
batch = [["SetPlanApprovalDate", {"date": data["date"], "tinte": sorted(data["pairs"])}]]
text = json.dumps(batch, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
print(hashlib.sha256(text.encode("utf-8")).hexdigest())
)PY";
    const std::string python = QV::Test::systemPython();
    ASSERT_FALSE(python.empty()) << "python3 is a set-up requirement of the cross-checks";
    std::string out;
    ASSERT_EQ(QV::Test::runCommand(python + " " + (dir / "fp.py").string() + " " + (dir / "in.json").string(), &out), 0);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    EXPECT_EQ(product, out);
}

}  // namespace
}  // namespace QV::Addon::Svc::FeatureTest
