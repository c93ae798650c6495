#pragma once
// What the native windows of the hand-over share on the host's side: items made in one style,
// read-modify-write of an item the user may have changed, and the base of the modal dialogs,
// which are built for each showing, run in the host's nested loop and are dropped after it.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/Windows.hpp"

namespace QV::AcBridge {

enum class Stil { Normal, Ingrosat, MicGri };
enum class Aliniere { Stanga, Centru, Dreapta };

// One tab column of a list; every column cuts a text too long for it at its end.
struct Coloana {
    std::int32_t inceput = 0;
    std::int32_t sfarsit = 0;
    Aliniere aliniere = Aliniere::Stanga;
    bool separator = false;
};

inline constexpr std::int32_t kTastaReturn = Host::HotKey::Return;
inline constexpr std::int32_t kTastaEnter = Host::HotKey::Enter;
inline constexpr std::int32_t kTastaEscape = Host::HotKey::Escape;

// A palette of the add-on as the host registers it: the GUID text of its window, its flags, title
// and client size (0: the host's default).
struct PaletaDeInregistrat {
    std::string_view guid;
    std::uint32_t flags = 0;
    std::string titlu;
    std::int32_t latime = 0;
    std::int32_t inaltime = 0;
};
// Registers the palette with the host, with the handlers of its items' events and of the host's
// palette messages; no host gives the host's general error.
Host::Code InregistreazaPaleta(PaletaDeInregistrat paleta, Host::UiEventHandler laEveniment,
                               Host::PaletteHandler laMesaj);

// The host's palette messages for a palette that only shows and hides itself: a close request and the
// host's hiding hide it; asked whether it shows, it says so, and a palette not made yet does not show.
// The open message (the user chose the palette in the host's Window menu) runs `deschide`, the
// palette's own way to open (made on first use), when it has one.
template <class Paleta>
Host::Code RaspundePaletei(Paleta* paleta, std::int32_t mesaj, Host::UiReply& raspuns, void (*deschide)() = nullptr) {
    if (mesaj == Host::PaletteMessage::Open && deschide) {
        deschide();
        return Host::kOk;
    }
    if (!paleta) {
        if (mesaj == Host::PaletteMessage::IsVisible) raspuns.flag = false;
        return Host::kOk;
    }
    switch (mesaj) {
        case Host::PaletteMessage::Close: paleta->Ascunde(); break;
        case Host::PaletteMessage::BeginHide:
            if (paleta->Vizibila()) paleta->Ascunde();
            break;
        case Host::PaletteMessage::IsVisible: raspuns.flag = paleta->Vizibila(); break;
        default: break;
    }
    return Host::kOk;
}

// The item events of such a palette: the close request of its window `ref` hides it and says it was
// handled, a click goes to its `ButtonClicked`; events of another window, or before the palette is
// made, do nothing.
template <class Paleta>
Host::Code RaspundeEvenimentului(Paleta* paleta, std::int32_t ref, const Host::UiEvent& e, Host::UiReply& raspuns) {
    if (!paleta || e.window != ref) return Host::kOk;
    if (e.item == 0 && e.kind == "close") {
        paleta->Ascunde();
        raspuns.flag = true;
        return Host::kOk;
    }
    if (e.kind == "click") paleta->ButtonClicked(e.item);
    return Host::kOk;
}

Host::UiItem ItemText(std::int32_t id, Host::Box cutie, Stil stil, std::string text = {});
Host::UiItem ItemButon(std::int32_t id, std::string eticheta, Host::Box cutie);
Host::UiItem ItemLista(std::int32_t id, Host::Box cutie);
Host::UiItem ItemPopup(std::int32_t id, Host::Box cutie);
Host::UiItem ItemEdit(std::int32_t id, Host::Box cutie, bool maiMulteRanduri);
void PuneColoane(Host::UiItem& lista, const std::vector<Coloana>& coloane);
// A list row: the cells joined by tabs.
std::string RandColoane(std::initializer_list<std::string> celule);

// Shows or hides the window; nothing without a host.
void ArataFereastra(std::int32_t ref, bool arata);
// Whether the window exists and shows; false without a host.
bool FereastraVizibila(std::int32_t ref);

// An item of a window as the host holds it now (the user's selection and typing included), and
// a change made on that copy and published.
std::optional<Host::UiItem> CitesteItem(std::int32_t ref, std::int32_t id);
void SchimbaItem(std::int32_t ref, std::int32_t id, const std::function<void(Host::UiItem&)>& schimbare);
// The width of a list's rows as the host reports it; 0 when it cannot tell.
std::int32_t LatimeRanduri(std::int32_t ref, std::int32_t id);

class DialogModal {
public:
    DialogModal(std::string titlu, std::int32_t latime, std::int32_t inaltime);
    virtual ~DialogModal();
    DialogModal(const DialogModal&) = delete;
    DialogModal& operator=(const DialogModal&) = delete;

    // Before Ruleaza: the items and hot keys the dialog is made with.
    void Adauga(Host::UiItem item);
    void TastaRapida(std::int32_t tasta);

    // Makes the dialog, runs it until it closes and drops it; true when it closed accepted.
    // Without a host nothing is shown and the answer is false.
    bool Ruleaza();
    void Inchide(bool acceptat);

    std::int32_t Ref() const { return ref_; }
    std::string Valoare(std::int32_t id) const;
    void PuneText(std::int32_t id, const std::string& text);
    void Focalizeaza(std::int32_t id, bool selecteazaTot);

protected:
    // After the window exists, before it shows.
    virtual void LaCreare() {}
    virtual void LaDeschidere() {}
    virtual void LaClic(std::int32_t) {}
    virtual void LaTasta(std::int32_t) {}

private:
    std::int32_t laEveniment(const Host::UiEvent& e);

    std::string titlu_;
    std::int32_t latime_;
    std::int32_t inaltime_;
    std::vector<Host::UiItem> iteme_;
    std::vector<std::int32_t> taste_;
    std::vector<std::int32_t> idTaste_;   // the host's id of each key, in the same order
    std::int32_t ref_ = 0;
};

}  // namespace QV::AcBridge
