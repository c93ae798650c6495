// The export's request reader, outcome document and error code texts.

#include "export/ExportRequest.hpp"

#include <gtest/gtest.h>

#include "core/Error.hpp"

namespace QV::Addon::Svc {
namespace {

using nlohmann::json;

TEST(ExportRequest, readsWhatItCanAndNeverFails) {
    struct Caz {
        json cerere;
        ExportRequest asteptat;
    };
    const std::vector<Caz> cazuri = {
        {json::array({"outputDir", "/x"}), {}},
        {json::object(), {}},
        {json{{"outputDir", 5}}, {}},
        {json{{"outputDir", "/tmp/predare ș"}}, {"/tmp/predare ș", std::nullopt}},
        {json{{"outputDir", "/o"}, {"override", {{"reason", ""}, {"user", "Ana"}}}}, {"/o", std::nullopt}},
        {json{{"outputDir", "/o"}, {"override", "motiv"}}, {"/o", std::nullopt}},
        {json{{"outputDir", "/o"}, {"override", {{"reason", "termen"}}}}, {"/o", ExportOverride{"termen", "", ""}}},
        {json{{"override", {{"reason", "termen"}, {"user", "Ana"}, {"ts", "2025-03-07T10:00:00Z"}, {"x", 1}}}},
         {"", ExportOverride{"termen", "Ana", "2025-03-07T10:00:00Z"}}},
        {json{{"override", {{"reason", "termen"}, {"user", 7}}}}, {"", ExportOverride{"termen", "", ""}}},
    };
    for (const auto& c : cazuri) EXPECT_EQ(parseExportRequest(c.cerere), c.asteptat) << c.cerere.dump();

    EXPECT_EQ(jsonText(json{{"a", "b"}}, "a"), "b");
    EXPECT_EQ(jsonText(json{{"a", nullptr}}, "a"), "");
    EXPECT_EQ(jsonText(json("a"), "a"), "");
}

TEST(ExportRequest, outcomeLeavesOutWhatIsNotThere) {
    ExportOutcome o;
    o.deliverableZip = "/out/CJ_CLUJ_NAPOCA_54975_PUZ_20250307.zip";
    o.report = "/out/raport.csv";
    o.archiveDir = "/p/Quorvia_Arhiva/20250307-100000_export";
    o.attachedDocuments = 2;
    o.documentSlots = {{"1_Piese_scrise", true, true}, {"4_Avize_acorduri", false, false}};
    o.calcSkipped = {3, {"Ana"}, {"Zone ascunse"}, true, 1};
    EXPECT_EQ(exportOutcomeJson(o).dump(),
              R"({"archiveDir":"/p/Quorvia_Arhiva/20250307-100000_export","attachedDocuments":2,)"
              R"("calcSkipped":{"elements":3,"heldBy":["Ana"],"layers":["Zone ascunse"],"offline":true,"other":1},)"
              R"("deliverableZip":"/out/CJ_CLUJ_NAPOCA_54975_PUZ_20250307.zip",)"
              R"("documentSlots":[{"filled":true,"required":true,"subfolder":"1_Piese_scrise"},)"
              R"({"filled":false,"required":false,"subfolder":"4_Avize_acorduri"}],"report":"/out/raport.csv"})");

    struct Caz {
        json bilant;
        std::string rosturi;
        std::uint64_t gasite, inchise;
        json asteptat;  // the optional members only
    };
    const std::vector<Caz> cazuri = {
        {json{{"eroare", "layer unreadable"}}, "", 0, 0, json{{"bilant", {{"eroare", "layer unreadable"}}}}},
        {nullptr, "Nu am găsit rosturi.", 0, 0, json{{"rosturi", "Nu am găsit rosturi."}}},
        {nullptr, "", 4, 0, json{{"rosturiCifre", {{"gasite", 4}, {"inchise", 0}}}}},
        {json{{"csv", "/out/bilant_teritorial.csv"}}, "2 rosturi", 2, 2,
         json{{"bilant", {{"csv", "/out/bilant_teritorial.csv"}}},
              {"rosturi", "2 rosturi"},
              {"rosturiCifre", {{"gasite", 2}, {"inchise", 2}}}}},
    };
    for (const auto& c : cazuri) {
        o.bilant = c.bilant;
        o.rosturi = c.rosturi;
        o.gasite = c.gasite;
        o.inchise = c.inchise;
        json optional = exportOutcomeJson(o);
        for (const char* k : {"archiveDir", "attachedDocuments", "calcSkipped", "deliverableZip", "documentSlots", "report"})
            optional.erase(k);
        EXPECT_EQ(optional, c.asteptat);
    }
}

TEST(ExportRequest, errorCodesFollowTheErrorCodeAlone) {
    const std::vector<std::pair<Core::ErrorCode, const char*>> cazuri = {
        {Core::ErrorCode::Parse, "E_INVALID"},
        {Core::ErrorCode::NotFound, "E_NOT_READY"},
        {Core::ErrorCode::Conflict, "E_BLOCKED"},
        {Core::ErrorCode::Cancelled, "E_CANCELLED"},
        {Core::ErrorCode::DocumentMissing, "E_DOCUMENT_MISSING"},
        {Core::ErrorCode::DuplicateValue, "E_DUPLICATE_VALUE"},
        {Core::ErrorCode::Invalid, "E_EXPORT_FAILED"},  // 12 is not 7
        {Core::ErrorCode::Io, "E_EXPORT_FAILED"},
        {Core::ErrorCode::Gdal, "E_EXPORT_FAILED"},
    };
    for (const auto& [cod, text] : cazuri)
        EXPECT_STREQ(exportErrorCode(static_cast<std::uint16_t>(cod)), text) << static_cast<int>(cod);
}

}  // namespace
}  // namespace QV::Addon::Svc
