#include "addon/dialogs/DerogareDialog.hpp"

#include <utility>

#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/PredareTexte.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"
#include "addon/dialogs/TexteComune.hpp"

namespace QV::AcBridge {

namespace {

constexpr const char* kUndeRamaneDerogarea =
    "Motivul, autorul și regulile ocolite rămân în raport_export.json și în jurnalul proiectului.";

class FereastraDerogare final : public DialogModal {
public:
    using D = DerogareDialog;

    FereastraDerogare(std::uint64_t blocante, const std::string& autor)
        : DialogModal("Predare cu derogare", D::kLatime, D::kInaltime) {
        Adauga(ItemText(D::kCe, {12, 10, 508, 28}, Stil::Ingrosat,
                        PredareController::TextBlocante(blocante) + " Predarea cu derogare scrie arhiva oricum."));
        auto [prima, aDoua] = RupeInRanduri(kUndeRamaneDerogarea, 92);
        Adauga(ItemText(D::kUnde1, {12, 32, 508, 48}, Stil::MicGri, prima));
        Host::UiItem doi = ItemText(D::kUnde2, {12, 48, 508, 64}, Stil::MicGri, aDoua);
        doi.visible = !aDoua.empty();
        Adauga(std::move(doi));
        Adauga(ItemText(D::kEtichetaMotiv, {12, 72, 508, 90}, Stil::Normal, "Motivul derogării"));
        Adauga(ItemEdit(D::kMotiv, {12, 92, 508, 148}, true));
        Adauga(ItemText(D::kEtichetaAutor, {12, 158, 60, 176}, Stil::Normal, "Autor"));
        Host::UiItem a = ItemEdit(D::kAutor, {64, 156, 320, 178}, false);
        a.value = autor;
        Adauga(std::move(a));
        Adauga(ItemText(D::kIndiciu, {12, 184, 508, 200}, Stil::MicGri));
        Adauga(ItemButon(D::kRenunta, "Renunță", {248, 212, 368, 234}));
        Adauga(ItemButon(D::kPreda, "Predă cu derogare", {376, 212, 508, 234}));
        TastaRapida(kTastaEscape);
    }

    std::optional<Derogare> rezultat;

private:
    void LaDeschidere() override { Focalizeaza(D::kMotiv, false); }

    void LaClic(std::int32_t item) override {
        if (item == D::kPreda) {
            Derogare d{TaieSpatiile(Valoare(D::kMotiv)), TaieSpatiile(Valoare(D::kAutor))};
            if (!d.motiv.empty() && !d.autor.empty()) {
                rezultat = std::move(d);
                Inchide(true);
            } else {
                PuneText(D::kIndiciu, D::kIndiciuText);
            }
        } else if (item == D::kRenunta) {
            rezultat.reset();
            Inchide(false);
        }
    }

    void LaTasta(std::int32_t tasta) override {
        if (tasta != kTastaEscape) return;
        rezultat.reset();
        Inchide(false);
    }
};

}  // namespace

std::optional<Derogare> DerogareDialog::Arata(std::uint64_t blocante, const std::string& autorImplicit) {
    FereastraDerogare f(blocante, autorImplicit);
    const bool acceptat = f.Ruleaza();
    if (acceptat && f.rezultat) return f.rezultat;
    return std::nullopt;
}

}  // namespace QV::AcBridge
