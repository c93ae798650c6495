#pragma once
// A data palette on the stand-in host with the routes it calls answered by recording handlers on
// the emptied endpoint pane, and the locality question answered by the test: the fixture's
// `InregistreazaRutele` registers the routes; the palette is registered after them and dropped
// at the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "acbridge/pane/EndpointPane.hpp"
#include "addon/Gazda.hpp"
#include "addon/dialogs/CereLocalitatea.hpp"
#include "addon/dialogs/FereastraDeTest.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge::TestDialog {

template <class Paleta>
class PaletaCuRute : public ::testing::Test, protected FereastraDeTest {
protected:
    Host::Host host;
    // Every route call in order: its name and request.
    std::vector<std::pair<std::string, nlohmann::json>> apeluri;
    std::vector<std::string> motiveLocalitate;
    RezultatLocalitate raspunsLocalitate;

    virtual void InregistreazaRutele() = 0;

    void SetUp() override {
        Addon::SeteazaGazda(&host);
        Limba::Seteaza(Limba::kRomana);
        EndpointPane::EmptyInstance();
        InregistreazaRutele();
        (void)PuneIntrebareaLocalitatii([this](std::string_view motiv) {
            motiveLocalitate.emplace_back(motiv);
            return raspunsLocalitate;
        });
        ASSERT_EQ(Paleta::Inregistreaza(), Host::kOk);
    }
    void TearDown() override {
        Paleta::Desfiinteaza();
        (void)PuneIntrebareaLocalitatii({});
        EndpointPane::EmptyInstance();
        Limba::Seteaza(Limba::kRomana);
        Addon::SeteazaGazda(nullptr);
    }

    Host::Windows& win() override { return host.windows(); }
    std::int32_t ref() const override { return Paleta::RefId(); }

    // Registers a route that records its request, then answers through `raspuns`.
    void Ruta(const std::string& nume, std::function<nlohmann::json(const nlohmann::json&)> raspuns) {
        EndpointPane::instance().registerEndpoint(nume, [this, nume, raspuns](const nlohmann::json& cerere) {
            apeluri.emplace_back(nume, cerere);
            return raspuns(cerere);
        });
    }
    // How many times the route was called so far.
    std::size_t ApeluriLa(const std::string& nume) const {
        std::size_t n = 0;
        for (const auto& a : apeluri) n += a.first == nume;
        return n;
    }
    // The names of the routes called, in order.
    std::vector<std::string> rute() const {
        std::vector<std::string> v;
        for (const auto& a : apeluri) v.push_back(a.first);
        return v;
    }
};

}  // namespace QV::AcBridge::TestDialog
