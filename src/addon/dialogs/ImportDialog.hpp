#pragma once
// The import palette: the chosen file, what it holds layer by layer and where each layer goes, a
// summary, a status line and "Bring into plan". It holds no import logic: its two buttons run the
// callbacks the import flows install, and the flows fill it through the operations below. The
// assistant's import hook does the same in one go and answers JSON. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/AsistentHooks.hpp"
#include "addon/dialogs/ImportRaspunsuri.hpp"
#include "addon/dialogs/ImportTexte.hpp"
#include "api/Codes.hpp"

namespace QV::Host {
struct UiEvent;
struct UiReply;
}  // namespace QV::Host

namespace QV::AcBridge {

class ImportDialog {
public:
    struct Callbacks {
        std::function<void(ImportDialog&)> alegeFisierul;
        std::function<void(ImportDialog&, const std::string& cale, bool dxf)> aduInPlan;
    };

    // The controls, in creation order.
    enum Item : std::int32_t {
        kEticheta = 1, kAlege, kCale, kNotaDxf, kTitluLista, kLista, kRezumat, kStare, kAdu, kInchide
    };

    static constexpr std::int32_t kLatime = 560;
    static constexpr std::int32_t kInaltime = 328;

    // Made with the callbacks when none exists; a later request keeps the first callbacks. Null
    // when there is no host or it refuses the window.
    static ImportDialog* Instanta(Callbacks callbacks);
    // The palette when it exists; never makes it.
    static ImportDialog* Existenta();
    static Host::Code Inregistreaza();
    static void Desfiinteaza();
    // Close and hide-begin hide it, is-visible answers, open (the host's Window menu) opens it
    // without a file, as the menu command does.
    static Host::Code ApelPaleta(std::int32_t message, Host::UiReply& raspuns);
    static std::int32_t RefId();

    // Opens the palette bound to the process-wide endpoint pane; a non-empty path is read at once.
    static void DeschideCuFisier(std::string_view cale);

    void PuneTextele();
    void PuneFisierul(std::string_view cale);
    void PuneStraturile(std::vector<StratInventar> straturi);
    void PuneStarea(std::string_view text);
    void Reimprospateaza();
    void Arata();
    void Ascunde();
    bool Vizibila() const;

    const std::string& Cale() const { return cale_; }
    bool Dxf() const { return dxf_; }
    const std::vector<StratInventar>& Straturi() const { return straturi_; }

    void ButtonClicked(std::int32_t item);

    ImportDialog(const ImportDialog&) = delete;
    ImportDialog& operator=(const ImportDialog&) = delete;
    ~ImportDialog() = default;

private:
    explicit ImportDialog(Callbacks callbacks);
    static Host::Code LaEveniment(const Host::UiEvent& e, Host::UiReply& raspuns);
    void PuneText(std::int32_t item, std::string text);

    Callbacks callbacks_;
    std::string cale_;
    bool dxf_ = false;
    std::vector<StratInventar> straturi_;
};

// "Bring into plan" is offered for a file with layers that is a DXF or has a layer with a target.
bool SepoateAduce(const std::vector<StratInventar>& straturi, bool dxf);

// The hook's answer data after an import.
nlohmann::json DateRezultatImport(std::string_view numeFisier, bool dxf, const std::vector<StratInventar>& straturi,
                                  const SumarImport& sumar);
// The hook's message when it only opened the palette.
std::string TextFereastraDeschisa();

class ImportAsistentImpl final : public IImportAsistent {
public:
    nlohmann::json executa(const nlohmann::json& argumente) override;
    static IImportAsistent& Instanta();
};

}  // namespace QV::AcBridge
