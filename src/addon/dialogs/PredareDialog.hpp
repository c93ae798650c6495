#pragma once
// The hand-over palette: the plan's locality, the last validation with the rules that block the
// hand-over, the missing regulation rows, the documents of the package's four folders, the output
// folder and the buttons that check the plan and write the package. The window holds no logic: it
// shows the view record and the two lists its controller gives it and reports every button, the
// folder choice and its own activation through callbacks. Romanian only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addon/dialogs/PredareRaspunsuri.hpp"
#include "addon/dialogs/PredareStare.hpp"

namespace QV::Host {
struct UiEvent;
struct UiReply;
}  // namespace QV::Host

namespace QV::AcBridge {

class PredareDialog {
public:
    using Vedere = VederePredare;

    struct Callbacks {
        std::function<void(PredareDialog&)> laActivare;
        std::function<void(PredareDialog&)> laVerifica;
        std::function<void(PredareDialog&)> laAdauga;
        std::function<void(PredareDialog&)> laScoate;
        std::function<void(PredareDialog&)> laAlegeDosarul;
        std::function<void(PredareDialog&)> laPreda;
        std::function<void(PredareDialog&)> laDeschideDosarul;
        std::function<void(PredareDialog&)> laAlegeLocalitatea;
        std::function<void(PredareDialog&)> laCompleteazaRegulamentul;
        std::function<void(PredareDialog&)> laBilant;
        std::function<void(PredareDialog&, const std::string&)> laSchimbaDosarul;
    };

    // Item ids, in the window's order top to bottom.
    enum Item : std::int32_t {
        kAntet = 1, kNota1, kNota2, kAlegeLocalitatea, kTitluVerificare, kDetaliuVerificare, kNotaVerificare,
        kTextRegulament, kListaRanduri, kVerifica, kBilant, kCompleteaza, kTitluDocumente, kNotaDocumente,
        kListaDocumente, kAdauga, kScoate, kDosar, kTitlu, kCategorie, kTextDosar, kAlegeDosarul,
        kDeschideDosarul, kPreda, kMesaj1, kMesaj2, kInchide
    };

    static constexpr std::string_view kGuid = "5b0895ed-238f-45e2-8127-782b06ec1d47";
    static constexpr std::uint32_t kFlags = 499;
    static constexpr std::int32_t kLatime = 520;
    static constexpr std::int32_t kInaltime = 540;

    ~PredareDialog();
    PredareDialog(const PredareDialog&) = delete;
    PredareDialog& operator=(const PredareDialog&) = delete;

    // The single palette, made with a copy of the callbacks on first use; a later call keeps the
    // first window and its first callbacks. Null without a host or when the host refuses it.
    static PredareDialog* Creeaza(const Callbacks& callbacks);
    static PredareDialog* Instanta();
    static std::int32_t RefId();
    // Registration with the host at start-up, and its undoing at shutdown, which also drops the
    // palette.
    static std::int32_t Inregistreaza();
    static void Desfiinteaza();
    // The host's palette messages: close hides, hide-begin hides a visible palette, is-visible
    // answers, open (the host's Window menu) opens it as the menu command does; the rest is ignored.
    static std::int32_t ApelPaleta(std::int32_t mesaj, Host::UiReply& raspuns);

    void Arata(const Vedere& vedere);
    void PuneDocumentele(const std::vector<DocumentAtasat>& documente);
    void PuneRandurile(const std::vector<RandBlocant>& randuri);

    std::string DosarulAles() const;
    std::string CategoriaAleasa() const;
    std::string TitlulDocumentului() const;
    void GolesteTitlul();
    std::optional<std::size_t> DocumentulAles() const;
    static std::string NumeDosar(std::string_view cheie);

    void Afiseaza();   // modeless show
    void Ascunde();
    bool Vizibila() const;

private:
    explicit PredareDialog(const Callbacks& callbacks);
    std::int32_t laEveniment(const Host::UiEvent& eveniment);
    void actualizeazaScoate();
    void cheama(const std::function<void(PredareDialog&)>& callback);

    Callbacks callbacks_;
    std::size_t documentePuse_ = 0;
    bool poateScoate_ = false;
    std::vector<bool> documenteDeScos_;
};

}  // namespace QV::AcBridge
