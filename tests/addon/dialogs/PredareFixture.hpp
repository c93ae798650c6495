#pragma once
// A stand-in host bound to the add-on with this thread as its main thread, the endpoint bus
// emptied and answered by handlers the test registers, every call recorded, and the hand-over
// controller's process-wide state and palette reset around each case.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/FereastraDeTest.hpp"
#include "addon/dialogs/PredareDialog.hpp"
#include "addon/dialogs/PredareFluxuri.hpp"
#include "api/Host.hpp"
#include "addon/dialogs/CereLocalitatea.hpp"

namespace QV::AcBridge::TestPredare {

using nlohmann::json;

inline json Bun(json data = json::object()) { return {{"ok", true}, {"data", std::move(data)}}; }
inline json Esec(const std::string& cod, const std::string& subiect = {}) {
    json e = {{"code", cod}, {"message", cod}};
    if (!subiect.empty()) e["subiect"] = subiect;
    return {{"ok", false}, {"error", e}};
}

class PredareTest : public ::testing::Test, protected TestDialog::FereastraDeTest {
protected:
    std::unique_ptr<Host::Host> host = std::make_unique<Host::Host>();
    std::vector<std::pair<std::string, json>> apeluri;

    void SetUp() override {
        Addon::SeteazaGazda(host.get());
        RetineFirulPrincipal();
        EndpointPane::SetMountHook({});
        EndpointPane::EmptyInstance();
        PredareController::Starea() = StarePredare{};
        apeluri.clear();
    }

    void TearDown() override {
        PredareDialog::Desfiinteaza();
        PredareController::Starea() = StarePredare{};
        EndpointPane::EmptyInstance();
        Addon::SeteazaGazda(nullptr);
        EXPECT_TRUE(host->windows().takeModalFaults().empty());
    }

    // Registers a route that records its requests and answers through `raspuns`.
    void Ruta(const std::string& nume, std::function<json(const json&)> raspuns) {
        EndpointPane::instance().registerEndpoint(nume, [this, nume, raspuns](const json& cerere) {
            apeluri.emplace_back(nume, cerere);
            return raspuns(cerere);
        });
    }
    void Ruta(const std::string& nume, json raspuns) {
        Ruta(nume, [raspuns](const json&) { return raspuns; });
    }

    std::size_t Apeluri(const std::string& nume) const {
        std::size_t n = 0;
        for (const auto& [a, c] : apeluri)
            if (a == nume) ++n;
        return n;
    }
    std::vector<json> Cereri(const std::string& nume) const {
        std::vector<json> v;
        for (const auto& [a, c] : apeluri)
            if (a == nume) v.push_back(c);
        return v;
    }

    // A project with a rule pack, a locality and a validation status cursor that the test moves.
    std::int64_t cursor = 7;
    json info = {{"hasRulepack", true}, {"projectGuid", "p-1"}, {"rulepackId", "rp"}, {"judet", "CJ"},
                 {"uat", "Exemplu"}, {"siruta", "12345"}};

    void ProiectCuTip() {
        Ruta("getProjectInfo", [this](const json&) { return Bun(info); });
        Ruta("listRulepacks", Bun({{"rulepacks", {{{"rulepackId", "rp"}, {"planType", "PUZ"}}}}}));
        Ruta("listAttachments", Bun({{"attachments", json::array()}}));
        Ruta("listDocumentSlots", Bun({{"documentSlots", json::array()}}));
        Ruta("getValidationStatus", [this](const json&) { return Bun({{"currentCursor", cursor}}); });
    }

    static json Validare(bool verde, std::int64_t blocante, std::int64_t cursorRulare) {
        json randuri = json::array();
        for (std::int64_t i = 0; i < blocante; ++i)
            randuri.push_back({{"nr", std::to_string(i + 1)}, {"regula", "R"}, {"alerta", "Blocker"},
                               {"status", "Fail"}, {"mesaj", "Regula " + std::to_string(i + 1) + " nu trece"}});
        return Bun({{"validation",
                     {{"green", verde}, {"blockerCount", blocante}, {"warningCount", 0}, {"passCount", 3},
                      {"changeCursor", cursorRulare}, {"rows", randuri}}}});
    }

    Host::Windows& win() override { return host->windows(); }
    std::int32_t ref() const override { return PredareDialog::RefId(); }
};

}  // namespace QV::AcBridge::TestPredare
