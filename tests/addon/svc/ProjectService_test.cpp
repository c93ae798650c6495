#include "addon/svc/ProjectService.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProjectServiceFixture.hpp"
#include "core/Cbor.hpp"

namespace QV::Addon::Svc {
namespace {

using Core::ErrorCode;
using Core::Model::ProjectPins;
using TestHelpers::Bytes;
using TestHelpers::ProjectServiceTest;

constexpr std::string_view kProject = "Quorvia.Project";
constexpr std::string_view kCompliance = "Quorvia.ComplianceAnchor";

constexpr const char* kUnreadablePrefix = "Obiectul de proiect Quorvia.Project nu se poate citi (";
constexpr const char* kUnreadableSuffix =
    "). In Teamwork: cere colegului care a configurat proiectul sa trimita (Send), sau configureaza proiectul din "
    "nou.";

ProjectPins configuredPins() {
    ProjectPins p;
    const std::uint8_t guid[16] = {1, 2, 3, 4, 5, 6, 0x47, 8, 0x89, 10, 11, 12, 13, 14, 15, 16};
    p.projectGuid = Core::Uuid::fromBytes(guid);
    p.rulepackId = "pug-ro";
    p.schemaPackageId = "pug-ro-schema";
    p.templateVersion = "3.1";
    p.validatorLine = "v3";
    p.validatorVersionPassed = "3.1.4";
    return p;
}

Bytes pinsWithGuidOf(std::size_t length) {
    Cbor::Writer w;
    w.beginMap(2);
    w.writeText("projectGuid");
    w.writeBytes(Bytes(length, 0xAB));
    w.writeText("rulepackId");
    w.writeText("pug-ro");
    return w.take();
}

// ---- the project record ----

TEST_F(ProjectServiceTest, unconfiguredProjectGetsOneLastingGuid) {
    auto pins = service.loadPins();
    ASSERT_TRUE(pins);
    EXPECT_EQ(ProjectPins{}, *pins);
    EXPECT_FALSE(service.hasProjectObject());

    auto first = service.projectGuid();
    ASSERT_TRUE(first);
    EXPECT_NE(Core::Uuid{}, *first);
    EXPECT_EQ(0x40, first->bytes()[6] & 0xF0);  // version 4
    EXPECT_EQ(0x80, first->bytes()[8] & 0xC0);  // variant 10
    EXPECT_TRUE(service.hasProjectObject());
    EXPECT_EQ(*first, service.loadPins()->projectGuid);

    host.test().clearCalls();
    EXPECT_EQ(*first, *service.projectGuid());
    EXPECT_EQ(0u, host.test().count("addOnObjects.setContent"));
}

TEST_F(ProjectServiceTest, savedPinsComeBackAndKeepTheOtherFields) {
    ProjectPins p = configuredPins();
    p.templateUrl = "https://example.invalid/t.gpkg";
    p.templateSha256 = std::string(64, 'a');
    p.uatAnchorProvenance = "manual:ANCPI";
    p.legaturaNimbara = {0xA1, 0x61, 0x78, 0x01};
    p.localitateSiruta = "40198";
    p.localitateUat = "Sibiu";
    p.localitateJudet = "Sibiu";
    ASSERT_TRUE(service.savePins(p));
    EXPECT_EQ(p, *service.loadPins());
    EXPECT_EQ(p.projectGuid, *service.projectGuid());
    EXPECT_EQ(p, *service.loadPins());
}

TEST_F(ProjectServiceTest, localityWithoutSirutaIsNotKept) {
    ProjectPins p = configuredPins();
    p.localitateUat = "Sibiu";
    p.localitateJudet = "Sibiu";
    ASSERT_TRUE(service.savePins(p));
    EXPECT_EQ(0xAA, stored(kProject).at(0));  // a map of 10 pairs
    auto back = service.loadPins();
    ASSERT_TRUE(back);
    EXPECT_EQ("", back->localitateUat);
    EXPECT_EQ("", back->localitateJudet);
}

TEST_F(ProjectServiceTest, unreadableProjectObjectTellsTheUserWhatToDo) {
    struct Case {
        const char* what;
        Bytes contents;
        const char* readerMessagePart;
    } cases[] = {
        {"15-byte guid", pinsWithGuidOf(15), "projectGuid must be 16 bytes"},
        {"17-byte guid", pinsWithGuidOf(17), "projectGuid must be 16 bytes"},
        {"not a map", Bytes{0x83, 0x01, 0x02, 0x03}, ""},
        {"cut short", Bytes{0xAA, 0x6B, 'p', 'r', 'o'}, ""},
    };
    for (const auto& c : cases) {
        put(kProject, c.contents);
        auto pins = service.loadPins();
        ASSERT_FALSE(pins) << c.what;
        const Core::Error& e = pins.error();
        EXPECT_EQ(ErrorCode::Parse, e.code) << c.what;
        EXPECT_EQ("ProjectService::loadPins", e.where) << c.what;
        EXPECT_TRUE(e.message.starts_with(kUnreadablePrefix)) << e.message;
        EXPECT_TRUE(e.message.ends_with(kUnreadableSuffix)) << e.message;
        EXPECT_NE(std::string::npos, e.message.find(c.readerMessagePart)) << e.message;
        EXPECT_TRUE(service.hasProjectObject()) << c.what;
        // Nothing may replace a record that exists but cannot be read.
        host.test().clearCalls();
        EXPECT_FALSE(service.projectGuid()) << c.what;
        EXPECT_FALSE(service.completeLocality("40198", "Sibiu", "Sibiu")) << c.what;
        EXPECT_EQ(0u, host.test().count("addOnObjects.setContent")) << c.what;
        EXPECT_EQ(c.contents, stored(kProject)) << c.what;
    }
    put(kProject, pinsWithGuidOf(15));
    EXPECT_EQ(std::string(kUnreadablePrefix) + "projectGuid must be 16 bytes" + kUnreadableSuffix,
              service.loadPins().error().message);
}

TEST_F(ProjectServiceTest, hostReadFailureIsPassedOnAndCountsAsPresent) {
    host.test().failNth("addOnObjects.findUnique", 1, Host::kErrGeneral);
    auto pins = service.loadPins();
    ASSERT_FALSE(pins);
    EXPECT_EQ("AddOnObjectStoreImpl::readUnique/Find", pins.error().where);
    EXPECT_EQ(Host::kErrGeneral, pins.error().nativeCode.value_or(0));
    host.test().failNth("addOnObjects.findUnique", 1, Host::kErrGeneral);
    EXPECT_TRUE(service.hasProjectObject());
}

// In Teamwork a record another member created may arrive without its contents. Taking it for
// "not configured" would give the project a second identity and overwrite theirs on Send.
TEST_F(ProjectServiceTest, recordNotYetReceivedIsNeitherFreshNorOverwritten) {
    share();
    const auto id = *host.addOnObjects().createUnique(kProject);
    EXPECT_TRUE(service.hasProjectObject());
    auto pins = service.loadPins();
    ASSERT_FALSE(pins);
    EXPECT_EQ(ErrorCode::State, pins.error().code);
    std::string code;
    EXPECT_FALSE(service.projectGuid());
    EXPECT_FALSE(service.configureRulepack({.rulepackId = "pug-ro"}, &code));
    EXPECT_EQ("E_LOAD_PINS", code);
    EXPECT_TRUE(host.addOnObjects().get(id)->content.empty());
}

TEST_F(ProjectServiceTest, resolverRenamesLoadedPackIdsOnly) {
    std::vector<std::string> asked;
    service.setPackIdResolver([&](const std::string& id) {
        asked.push_back(id);
        return id + "-2026";
    });
    ProjectPins p = configuredPins();
    ASSERT_TRUE(service.savePins(p));
    const Bytes before = stored(kProject);
    auto loaded = service.loadPins();
    ASSERT_TRUE(loaded);
    EXPECT_EQ("pug-ro-2026", loaded->rulepackId);
    EXPECT_EQ("pug-ro-schema-2026", loaded->schemaPackageId);
    EXPECT_EQ(before, stored(kProject));

    // Empty ids are not resolved; an empty resolver is none.
    asked.clear();
    p.schemaPackageId.clear();
    ASSERT_TRUE(service.savePins(p));
    EXPECT_EQ("", service.loadPins()->schemaPackageId);
    EXPECT_EQ(std::vector<std::string>{"pug-ro"}, asked);
    service.setPackIdResolver({});
    EXPECT_EQ("pug-ro", service.loadPins()->rulepackId);
}

// ---- writes refused in Teamwork ----

TEST_F(ProjectServiceTest, writesHeldByAColleagueFailWithTheirName) {
    share();
    ASSERT_TRUE(service.savePins(configuredPins()));
    ASSERT_TRUE(service.saveComplianceAnchor({"locuinte", "ZF1", "40198"}));
    heldByColleague(kProject);
    heldByColleague(kCompliance);
    const Bytes pinsBefore = stored(kProject);

    std::string code;
    struct Case {
        const char* what;
        Core::Status got;
    } cases[] = {
        {"savePins", service.savePins(ProjectPins{})},
        {"configureRulepack", service.configureRulepack({.rulepackId = "other"}, &code)},
        {"completeLocality", service.completeLocality("1", "A", "B")},
        {"saveComplianceAnchor", service.saveComplianceAnchor({"birouri", "ZF2", "1"})},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.got) << c.what;
        EXPECT_EQ(ErrorCode::TeamworkLocked, c.got.error().code) << c.what;
        EXPECT_EQ("Ioana Pop", c.got.error().subiect) << c.what;
    }
    EXPECT_EQ("E_CONFIG_FAILED", code);
    EXPECT_EQ(pinsBefore, stored(kProject));
    EXPECT_EQ("ZF1", (*service.loadComplianceAnchor())->codZf);
}

// ---- pinning a rule pack ----

TEST_F(ProjectServiceTest, configureRulepackSetsIdsAndOnlyFlaggedTexts) {
    using Pin = ProjectService::RulepackPin;
    struct Case {
        const char* what;
        Pin pin;
        const char* rulepackId;
        const char* schemaPackageId;
        const char* templateVersion;
        const char* validatorLine;
        const char* validatorVersionPassed;
    } cases[] = {
        {"flags clear keep stored texts", {.rulepackId = "plu", .schemaPackageId = "plu-s", .templateVersion = "9",
                                          .validatorLine = "x", .validatorVersionPassed = "y"},
         "plu", "plu-s", "3.1", "v3", "3.1.4"},
        {"empty schema id takes the pack id", {.rulepackId = "plu"}, "plu", "plu", "3.1", "v3", "3.1.4"},
        {"every flag set", {.rulepackId = "pug", .templateVersion = "4.0", .validatorLine = "v4",
                            .validatorVersionPassed = "", .hasTemplateVersion = true, .hasValidatorLine = true,
                            .hasValidatorVersionPassed = true},
         "pug", "pug", "4.0", "v4", ""},
        {"one flag set", {.rulepackId = "pug", .validatorLine = "v5", .hasValidatorLine = true},
         "pug", "pug", "3.1", "v5", "3.1.4"},
    };
    for (const auto& c : cases) {
        const ProjectPins before = configuredPins();
        ASSERT_TRUE(service.savePins(before));
        std::string code;
        ASSERT_TRUE(service.configureRulepack(c.pin, &code)) << c.what;
        auto p = service.loadPins();
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(before.projectGuid, p->projectGuid) << c.what;
        EXPECT_EQ(c.rulepackId, p->rulepackId) << c.what;
        EXPECT_EQ(c.schemaPackageId, p->schemaPackageId) << c.what;
        EXPECT_EQ(c.templateVersion, p->templateVersion) << c.what;
        EXPECT_EQ(c.validatorLine, p->validatorLine) << c.what;
        EXPECT_EQ(c.validatorVersionPassed, p->validatorVersionPassed) << c.what;
    }
}

TEST_F(ProjectServiceTest, configureRulepackOnAFreshProjectGivesItAnIdentity) {
    ASSERT_TRUE(service.configureRulepack({.rulepackId = "pug-ro"}));  // no error-code text
    auto p = service.loadPins();
    ASSERT_TRUE(p);
    EXPECT_NE(Core::Uuid{}, p->projectGuid);
    EXPECT_EQ("pug-ro", p->schemaPackageId);
}

TEST_F(ProjectServiceTest, configureRulepackNamesTheFailedStep) {
    put(kProject, pinsWithGuidOf(3));
    std::string code;
    auto r = service.configureRulepack({.rulepackId = "pug-ro"}, &code);
    ASSERT_FALSE(r);
    EXPECT_EQ("E_LOAD_PINS", code);
    EXPECT_EQ("ProjectService::loadPins", r.error().where);
}

// ---- locality ----

TEST_F(ProjectServiceTest, completeLocalityWritesOnlyAChange) {
    ASSERT_TRUE(service.savePins(configuredPins()));
    ASSERT_TRUE(service.completeLocality("40198", "Sibiu", "Sibiu"));
    auto p = service.loadPins();
    EXPECT_EQ("40198", p->localitateSiruta);
    EXPECT_EQ("Sibiu", p->localitateUat);
    EXPECT_EQ(configuredPins().rulepackId, p->rulepackId);

    host.test().clearCalls();
    ASSERT_TRUE(service.completeLocality("40198", "Sibiu", "Sibiu"));
    EXPECT_EQ(0u, host.test().count("addOnObjects.setContent"));
    ASSERT_TRUE(service.completeLocality("40198", "Sibiu", "SB"));
    EXPECT_EQ(1u, host.test().count("addOnObjects.setContent"));
    EXPECT_EQ("SB", service.loadPins()->localitateJudet);
}

// ---- compliance anchor ----

TEST_F(ProjectServiceTest, complianceAnchorMissingSavedAndUnreadable) {
    auto none = service.loadComplianceAnchor();
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());

    const Core::Model::ComplianceAnchor a{"locuinte individuale", "ZF1 a", "40198"};
    ASSERT_TRUE(service.saveComplianceAnchor(a));
    auto back = service.loadComplianceAnchor();
    ASSERT_TRUE(back && back->has_value());
    EXPECT_EQ(a, **back);

    put(kCompliance, Bytes{0xA1, 0x65, 'c', 'o', 'd', 'Z', 'f', 0x01});  // codZf: 1
    auto bad = service.loadComplianceAnchor();
    ASSERT_FALSE(bad);
    EXPECT_EQ(ErrorCode::Parse, bad.error().code);
}

// ---- geo-reference state ----

TEST_F(ProjectServiceTest, georeferencedOnlyBeyondOneMetre) {
    struct Case {
        double east, north;
        bool georeferenced;
    } cases[] = {
        {0, 0, false}, {1, -1, false}, {-1, 1, false}, {1.01, 0, true}, {0, -1.5, true}, {450000, 350000, true},
    };
    for (const auto& c : cases) {
        setSurveyPoint(c.east, c.north);
        EXPECT_EQ(c.georeferenced, service.isGeoreferenced()) << c.east << ", " << c.north;
        const auto state = service.georefState();
        ASSERT_EQ(c.georeferenced, state.has_value()) << c.east << ", " << c.north;
        if (state) {
            EXPECT_EQ(c.east, state->first);
            EXPECT_EQ(c.north, state->second);
        }
    }
}

TEST_F(ProjectServiceTest, unreadableGeoReferenceCountsAsNone) {
    setSurveyPoint(450000, 350000);
    for (int nth : {1, 2}) {  // the test read, then the read of the position
        host.test().failNth("project.geoLocation", nth, Host::kErrGeneral);
        EXPECT_FALSE(service.georefState()) << nth;
        host.test().clearFaults();
    }
    host.test().failNth("project.geoLocation", 1, Host::kErrGeneral);
    EXPECT_FALSE(service.isGeoreferenced());
}

TEST_F(ProjectServiceTest, refreshGeoRefReloadsTheCacheOrReports) {
    setSurveyPoint(450000, 350000);
    ASSERT_TRUE(service.refreshGeoRef());
    EXPECT_EQ(450000, hostGeo.cached().east);
    host.test().failNth("project.geoLocation", 1, Host::kErrGeneral);
    auto r = service.refreshGeoRef();
    ASSERT_FALSE(r);
    EXPECT_EQ("GeoRefImpl::anchor/Get", r.error().where);
}

}  // namespace
}  // namespace QV::Addon::Svc
