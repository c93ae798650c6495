#include "addon/regulations/ComenziRegulament.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "acbridge/common/CommandRegistrar.hpp"
#include "addon/features/ProjectFollowUp.hpp"
#include "addon/features/RegulationService.hpp"
#include "addon/regulations/Asistent.hpp"
#include "addon/regulations/JsonMic.hpp"
#include "addon/ui/Replies.hpp"
#include "core/Limba.hpp"
#include "core/Uuid.hpp"
#include "import/GeoJsonGeometry.hpp"
#include "import/GpkgGeometryBlob.hpp"
#include "import/WkbReader.hpp"
#include "rules/PackResolver.hpp"
#include "rules/RuleRecord.hpp"
#include "store/ReadSnapshot.hpp"
#include "store/WorkingStore.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::Addon::Svc {

namespace {

nlohmann::json regulationFailedReply(std::string_view message, nlohmann::json data) {
    nlohmann::json reply = Ui::errorReply("E_READ_FAILED", message);
    reply["data"] = std::move(data);
    return reply;
}

// "the regulation object "Quorvia.RLU.X" does not decode: <reason>", one clause per object.
std::string regulationSkippedMessage(const std::vector<RandSarit>& skipped) {
    std::string text;
    for (const auto& s : skipped) {
        if (!text.empty()) text += "; ";
        text += "the regulation object \"" + s.obiect + "\" does not decode: " + s.mesaj;
    }
    return text;
}

}  // namespace

Core::Status RegisterReadRegulation(AcBridge::ICommandRegistrar& registrar, RegulationService& regulation,
                                    ProjectService& project) {
    return registrar.registerJsonCommand("ReadRegulation", [&regulation, &project](const nlohmann::json&) {
        nlohmann::json data = ProjectIdentityJson(project);
        auto rlu = regulation.readRows(RegulationService::kRluPrefix);
        if (!rlu) return regulationFailedReply(rlu.error().message, std::move(data));
        auto rlud = regulation.readRows(RegulationService::kRludPrefix);
        if (!rlud) return regulationFailedReply(rlud.error().message, std::move(data));
        data["rlu"] = RegulationService::rowsJson(rlu->randuri);
        data["rlud"] = RegulationService::rowsJson(rlud->randuri);
        std::vector<RandSarit> skipped = std::move(rlu->sarite);
        skipped.insert(skipped.end(), rlud->sarite.begin(), rlud->sarite.end());
        if (!skipped.empty()) return regulationFailedReply(regulationSkippedMessage(skipped), std::move(data));
        return Ui::okReply(std::move(data));
    });
}

}  // namespace QV::Addon::Svc

// ---- ReadProjectChecks ----

namespace QV::Addon::Svc {

namespace {

using nlohmann::json;

const char* checksText(const char* engleza, const char* romana) {
    return Limba::Curenta() == Limba::kEngleza ? engleza : romana;
}

constexpr std::size_t kMaxReferinte = 60;

json checksFailedReply(std::string_view code, std::string_view message, json data) {
    json reply = Ui::errorReply(code, message);
    reply["data"] = std::move(data);
    return reply;
}

// A table of legal grounds shipped with the packs: "_shared/temeiuri/<name>" of the first root
// where it opens; null when none does or the first that opens does not parse.
json checksSharedTable(const std::vector<std::filesystem::path>& roots, const char* name) {
    for (const auto& root : roots) {
        std::ifstream in(root / "_shared" / "temeiuri" / name, std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        return Json::parseOrNull(text.str());
    }
    return nullptr;
}

json checksFeatureJson(const Store::LayerFeatureRow& row, const std::string& layer) {
    json geometry = nullptr;
    if (!row.geometry.empty())
        if (auto view = Core::Import::parseGpkgGeometryBlob(row.geometry))
            if (auto g = Core::Import::parseWkb(view->wkb)) geometry = Core::Model::geometryToGeoJson(*g);
    return json{{"featureUuid", row.featureUuid},
                {"layer", layer},
                {"attrs", row.attributes ? *row.attributes : json(nullptr)},
                {"geometry", std::move(geometry)}};
}

std::string checksSkippedObjects(const std::vector<RandSarit>& skipped) {
    std::string text;
    for (const auto& s : skipped) {
        if (!text.empty()) text += "; ";
        text += "the regulation object \"" + s.obiect + "\" does not decode: " + s.mesaj;
    }
    return text;
}

struct ChecksCommand {
    StatusFn status;
    RegulationService& regulation;
    Tier1Fn tier1;
    Store::WorkingStore& store;
    std::vector<std::filesystem::path> packRoots;

    json operator()(const json& request) const {
        json answer{{"schemaVersion", 1}, {"projectGuid", nullptr}, {"rulepackId", nullptr}};
        try {
            return build(request, answer);
        } catch (const std::exception&) {
            return checksFailedReply("E_READ_FAILED",
                               checksText("The data of the check could not be read in full.",
                                          "Datele verificarii nu au putut fi citite integral."),
                               std::move(answer));
        }
    }

    json build(const json& request, json& answer) const {
        const json invalid = checksFailedReply("E_INVALID",
                                         checksText("The parameters of the project snapshot are invalid.",
                                                    "Parametrii fotografiei proiectului sunt invalizi."),
                                         answer);
        if (!request.is_object()) return invalid;
        for (const auto& [key, value] : request.items())
            if (key != "probe" && key != "sources" && key != "referenceFeatures") return invalid;
        const bool probe = request.contains("probe");
        std::vector<std::string> sources;
        std::set<std::string> references;
        if (probe) {
            if (request.size() != 1 || request["probe"] != json(true)) return invalid;
        } else {
            sources = Core::Asistent::SurseleVerificarii(request);
            if (sources.empty()) return invalid;
            if (request.contains("referenceFeatures")) {
                const auto& refs = request["referenceFeatures"];
                if (!refs.is_array() || refs.size() > kMaxReferinte) return invalid;
                for (const auto& r : refs) {
                    if (!r.is_string() || !Core::Uuid::parse(r.get_ref<const std::string&>())) return invalid;
                    references.insert(r.get<std::string>());
                }
            }
        }
        const auto asks = [&](const char* s) { return std::find(sources.begin(), sources.end(), s) != sources.end(); };

        const json state = status ? status() : json(nullptr);
        if (state.is_object() && state.contains("pinsError") && state["pinsError"].is_string())
            return checksFailedReply("E_PROJECT_UNREADABLE", state["pinsError"].get<std::string>(), answer);
        if (!state.is_object() || state.value("ready", json(false)) != json(true))
            return checksFailedReply("E_NOT_READY",
                               checksText("The state of the project could not be read, or the add-on is not ready.",
                                          "Starea proiectului nu a putut fi citita sau add-on-ul nu este pregatit."),
                               answer);
        if (state.contains("projectGuid")) answer["projectGuid"] = state["projectGuid"];
        if (state.contains("rulepackId")) answer["rulepackId"] = state["rulepackId"];
        answer["identity"] = {{"projectGuid", answer["projectGuid"]},
                              {"rulepackId", answer["rulepackId"]},
                              {"siruta", Core::Asistent::SirutaDin(state)},
                              {"cursor", nullptr}};
        if (store.isOpen()) {
            Store::ReadSnapshot snapshot = Store::openSnapshot(store);
            if (snapshot.isOpen())
                if (auto cursor = snapshot.generationSum()) answer["identity"]["cursor"] = *cursor;
        }
        if (probe) return Ui::okReply(answer);

        answer["status"] = state;
        answer["errors"] = json::object();
        answer["tables"] = json::object();
        json& errors = answer["errors"];

        if (asks("mdlpa") || asks("permits")) {
            const std::string packId = Json::stringMember(state, "rulepackId");
            if (packId.empty()) {
                if (asks("mdlpa"))
                    errors["mdlpa"] = checksText("The rule pack pinned on the project is missing. Choose it with pin_rule_pack.",
                                                 "Lipseste pachetul de reguli fixat pe proiect. Alege-l prin pin_rule_pack.");
            } else if (auto pack = Rules::PackResolver::resolve(packRoots, packId); !pack) {
                if (asks("mdlpa")) errors["mdlpa"] = pack.error().message;
            } else {
                answer["planType"] = std::string(Rules::planTypeText(static_cast<std::int32_t>((*pack)->planType)));
                answer["packId"] = (*pack)->packId;
                if (asks("mdlpa")) {
                    answer["rules"] = Json::parseOrNull((*pack)->fileText("reguli_date_gpkg.json"));
                    answer["tables"]["mdlpa"] = checksSharedTable(packRoots, "mdlpa.json");
                    if (answer["rules"].is_array() && answer["tables"]["mdlpa"].is_object()) {
                        auto run = tier1 ? tier1()
                                         : Core::Result<json>(Core::fail(Core::ErrorCode::State,
                                                                         "no tier-1 validation in this build",
                                                                         "ReadProjectChecks"));
                        if (run)
                            answer["validation"] = std::move(*run);
                        else
                            errors["mdlpa"] = run.error().message;
                    } else {
                        errors["mdlpa"] = checksText("The rules or the table of legal grounds could not be read.",
                                                     "Regulile sau tabelul de temeiuri nu au putut fi citite.");
                    }
                }
            }
        }

        if (asks("hg525")) {
            answer["tables"]["hg525"] = checksSharedTable(packRoots, "hg525.json");
            auto rlu = regulation.readRows(RegulationService::kRluPrefix);
            auto rlud = regulation.readRows(RegulationService::kRludPrefix);
            if (!rlu || !rlud) {
                errors["hg525"] = !rlu ? rlu.error().message : rlud.error().message;
            } else {
                answer["regulation"] = {{"rlu", RegulationService::rowsJson(rlu->randuri)},
                                        {"rlud", RegulationService::rowsJson(rlud->randuri)}};
                // Objects that do not decode are named beside the rows that could be read.
                std::vector<RandSarit> skipped = std::move(rlu->sarite);
                skipped.insert(skipped.end(), rlud->sarite.begin(), rlud->sarite.end());
                if (!skipped.empty()) errors["hg525"] = checksSkippedObjects(skipped);
            }
        }

        if (asks("protection")) {
            answer["tables"]["protection"] = checksSharedTable(packRoots, "protectie.json");
            if (!answer["tables"]["protection"].is_object())
                errors["protection"] = checksText("The table of the ZRS links could not be read.",
                                                  "Tabelul legaturilor ZRS nu a putut fi citit.");
        }

        if (asks("protection") || asks("permits")) {
            answer["references"] = json::array();
            if (!store.isOpen()) {
                errors["zones"] = checksText("The project store is not open, so the ZRS zones could not be read.",
                                             "Depozitul proiectului nu este deschis, zonele ZRS nu au putut fi citite.");
            } else {
                Store::ReadSnapshot snapshot = Store::openSnapshot(store);
                auto layers = snapshot.isOpen() ? snapshot.layerNames() : Core::Result<std::vector<std::string>>{};
                auto cursor = snapshot.isOpen() ? snapshot.generationSum() : Core::Result<std::int64_t>{};
                if (!snapshot.isOpen()) {
                    errors["zones"] = checksText("The snapshot of the store could not be opened.",
                                                 "Nu s-a putut deschide fotografia depozitului.");
                } else if (!layers || !cursor) {
                    errors["zones"] = checksText("The identity or the layers of the store could not be read.",
                                                 "Identitatea sau straturile depozitului nu au putut fi citite.");
                } else {
                    answer["identity"]["cursor"] = *cursor;
                    answer["zones"] = json::array();
                    for (const auto& layer : *layers) {
                        const bool zrs = Zonare::ColoanaCod(layer) == "Cod_ZRS";
                        if (!zrs && references.empty()) continue;
                        auto rows = snapshot.featuresOfLayer(layer);
                        if (!rows) {
                            errors["zones"] = rows.error().message;
                            break;
                        }
                        for (const auto& row : *rows) {
                            if (zrs) answer["zones"].push_back(checksFeatureJson(row, layer));
                            if (references.contains(row.featureUuid)) answer["references"].push_back(checksFeatureJson(row, layer));
                        }
                    }
                }
            }
            if (errors.contains("zones")) {
                answer.erase("zones");
                if (asks("protection")) errors["protection"] = errors["zones"];
            }
        }
        return Ui::okReply(answer);
    }
};

}  // namespace

Core::Status RegisterReadProjectChecks(AcBridge::ICommandRegistrar& registrar, StatusFn status,
                                       RegulationService& regulation, Tier1Fn tier1, Store::WorkingStore& store,
                                       std::vector<std::filesystem::path> packRoots) {
    return registrar.registerJsonCommand(
        "ReadProjectChecks", ChecksCommand{std::move(status), regulation, std::move(tier1), store, std::move(packRoots)});
}

}  // namespace QV::Addon::Svc
