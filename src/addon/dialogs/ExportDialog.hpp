#pragma once
// The export palette: the plan's features, or only the selected ones, written as a GeoPackage or a
// DXF. The palette chooses scope and format and shows the result in one line; the output folder,
// the file name and the writing itself are behind the "exportSelection" route. The controller
// makes sure the plan has a locality before anything is written. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "api/Codes.hpp"

namespace QV::Host {
struct UiEvent;
struct UiReply;
}  // namespace QV::Host

namespace QV::AcBridge {

class EndpointPane;

enum class ExportScope : std::int32_t { Selection = 0, All = 1 };

class ExportDialog {
public:
    // Runs when a format button is pressed: the scope and "gpkg" or "dxf".
    using Callback = std::function<void(ExportDialog&, ExportScope, const std::string& format)>;

    // The controls, top to bottom.
    enum Item : std::int32_t {
        kEticheta = 1, kSelectia, kTotPlanul, kDomeniu, kEtichetaFormat, kGpkg, kDxf, kNotaDxf, kNotaDwg, kStare,
        kInchide
    };
    static constexpr std::int32_t kGrupDomeniu = 1;
    static constexpr std::int32_t kLatime = 460;
    static constexpr std::int32_t kInaltime = 246;

    // Made hidden with the callback when none exists; a later request keeps the first callback.
    // Null when there is no host or it refuses the window.
    static ExportDialog* Instanta(Callback callback);
    // The palette when it exists; never makes it.
    static ExportDialog* Existenta();
    static Host::Code Inregistreaza();
    static void Desfiinteaza();
    // Close and hide-begin hide it, is-visible answers, open (the host's Window menu) runs
    // ExportController::Run.
    static Host::Code ApelPaleta(std::int32_t message, Host::UiReply& raspuns);
    static std::int32_t RefId();

    // The line under the radio buttons, in the interface language.
    static std::string TextDomeniu(ExportScope scope, std::int32_t selectate);

    // Texts in the interface language, refresh, show.
    void Arata();
    void SeteazaSelectia(std::int32_t selectate);
    void SeteazaStarea(std::string_view text);
    // Reads the chosen radio, writes the scope line and enables what the count allows.
    void Actualizeaza();
    void Ascunde();
    bool Vizibila() const;

    ExportScope Domeniul() const { return domeniu_; }
    std::int32_t Selectate() const { return selectate_; }

    void ButonApasat(std::int32_t item);
    void DomeniulSaSchimbat();

    ExportDialog(const ExportDialog&) = delete;
    ExportDialog& operator=(const ExportDialog&) = delete;
    ~ExportDialog() = default;

private:
    explicit ExportDialog(Callback callback);
    static Host::Code LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns);

    Callback callback_;
    std::int32_t selectate_ = 0;
    ExportScope domeniu_ = ExportScope::All;
};

class ExportController {
public:
    // Opens the palette bound to the process-wide endpoint pane, with the count read anew and an
    // empty status line. The menu, the toolbar and the host interface call it.
    static void Run();
    // The palette's callback: locality first, then the export, its result line and a new count.
    static void Exporta(EndpointPane& pane, ExportDialog& paleta, ExportScope scope, const std::string& format);
    // The selected features, those of context layers included; 0 when the route fails.
    static std::int32_t NumarSelectate(EndpointPane& pane);

    // "Salvat în <path>  (N elemente)"; the count only when above 0.
    static std::string MesajSalvat(std::string_view path, std::int64_t features);
    // The status line of a failed export, a cancelled choice of folder included.
    static std::string MesajEroare(std::string_view code, ExportScope scope);
};

}  // namespace QV::AcBridge
