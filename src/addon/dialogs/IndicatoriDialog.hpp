#pragma once
// The urban indicators palette: what the modelled building amounts to on the selected parcel
// (footprint, gross floor area, storeys, eaves and ridge heights, achieved POT and CUT). The
// figures come from the "getIndicatoriPanou" route; the palette lays them out, marks estimates,
// says what cannot be computed and tells when the plan or the parcel changed since the last
// calculation. Main thread only; selection changes and activation run later through the hook
// that start-up sets, after the host's notification has returned.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/Codes.hpp"

namespace QV::Host {
struct UiEvent;
struct UiReply;
}  // namespace QV::Host

namespace QV::AcBridge {

class EndpointPane;

class IndicatoriDialog {
public:
    struct Callbacks {
        std::function<void()> recalculeaza;
        std::function<void()> activare;
    };

    static constexpr std::size_t kRanduri = 7;
    // The controls: the parcel line, a label and a value per row, the status line, two buttons.
    static constexpr std::int32_t kParcela = 1;
    static constexpr std::int32_t kPrimaEticheta = 10;   // + row
    static constexpr std::int32_t kPrimaValoare = 20;    // + row
    static constexpr std::int32_t kStare = 30;
    static constexpr std::int32_t kRecalculeaza = 31;
    static constexpr std::int32_t kInchide = 32;
    static constexpr std::int32_t kLatime = 460;
    static constexpr std::int32_t kInaltime = 218;

    // Made hidden with the callbacks when none exists; a later request keeps the first ones. The
    // palette is registered with the host when it is made. Null without a host or when it refuses.
    static IndicatoriDialog* Instanta(Callbacks callbacks);
    static IndicatoriDialog* Existenta();
    // Drops the registration and the palette.
    static void Desfiinteaza();
    static std::int32_t RefId();

    // Title, labels and buttons in the interface language, show, then the recalculation.
    void Arata();
    // The seven value texts, in the table's order; every row shown.
    void ArataValorile(const std::vector<std::string>& valori);
    void SeteazaParcela(std::string_view text);
    void SeteazaStarea(std::string_view text);
    void Ascunde();
    bool Vizibila() const;

    void ButonApasat(std::int32_t item);
    void PanelCloseRequested();
    void PanelActivated();

    IndicatoriDialog(const IndicatoriDialog&) = delete;
    IndicatoriDialog& operator=(const IndicatoriDialog&) = delete;
    ~IndicatoriDialog() = default;

private:
    explicit IndicatoriDialog(Callbacks callbacks);
    static Host::Code LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns);

    Callbacks callbacks_;
};

class IndicatoriController {
public:
    // Runs a task later on the main thread.
    using Hook = std::function<void(std::function<void()>)>;

    struct Indicator {
        double value = 0;
        bool determinable = false;
        bool approximate = false;
        std::string note;
    };

    // The last good calculation; all zero when the last one failed or none ran.
    struct UltimulCalcul {
        bool valid = false;
        bool planChanged = false;
        bool parcelChanged = false;
        std::int32_t storyCount = 0;
        std::int32_t zoneCount = 0;
        double parcelArea = 0;
    };

    static void Run();
    static void SelectiaSaSchimbat();
    static void PlanulSaSchimbat();
    static void SeteazaHook(Hook hook);

    static void Recalculeaza(EndpointPane& pane, IndicatoriDialog& paleta);
    static void ActualizeazaParcela();
    static const UltimulCalcul& Ultimul();

    // A row's member of the reply; a missing or malformed one is not determinable.
    static Indicator CitesteIndicator(const nlohmann::json& data, std::size_t rand);
    // The value cell of a row in the interface language.
    static std::string TextCelula(const Indicator& indicator, std::size_t rand);
    // The parcel's "suprafataMp" when it has a non-empty "sursa"; else 0.
    static double SuprafataParcelei(const nlohmann::json& parcela);
    static std::string TextParcela(double suprafata);
    static std::string RezumatMasurare(std::int32_t niveluri, std::int32_t zone);
    static std::string TextStare(const UltimulCalcul& calcul);
};

}  // namespace QV::AcBridge
