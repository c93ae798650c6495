#include "addon/dialogs/DataAprobariiDialog.hpp"

#include "acbridge/common/CitesteData.hpp"
#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/TexteComune.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::string_view kExplicatieData =
    "Data hotărârii de aprobare, de forma 29.04.2024. Se pune pe limita planului și pe zonele propuse.";

class FereastraDataAprobarii final : public DialogModal {
public:
    using D = DataAprobariiDialog;

    explicit FereastraDataAprobarii(const std::string& dataStocata)
        : DialogModal("Data aprobării planului", D::kLatime, D::kInaltime) {
        auto [ce, unde] = D::ImparteExplicatia(kExplicatieData);
        Adauga(ItemText(D::kCe, {12, 10, 388, 28}, Stil::Normal, ce));
        Host::UiItem u = ItemText(D::kUnde, {12, 28, 388, 44}, Stil::MicGri, unde);
        u.visible = !unde.empty();
        Adauga(std::move(u));
        Host::UiItem data = ItemEdit(D::kData, {12, 50, 140, 72}, false);
        data.value = CitesteDataAprobarii(dataStocata);
        Adauga(std::move(data));
        Adauga(ItemText(D::kIndiciu, {12, 76, 388, 92}, Stil::MicGri));
        Adauga(ItemButon(D::kRenunta, "Renunță", {176, 100, 276, 122}));
        Adauga(ItemButon(D::kPune, "Pune data", {288, 100, 388, 122}));
        TastaRapida(kTastaReturn);
        TastaRapida(kTastaEnter);
        TastaRapida(kTastaEscape);
    }

    std::optional<std::string> rezultat;

private:
    void LaDeschidere() override { Focalizeaza(D::kData, true); }

    void pune() {
        if (auto data = CitesteData(Valoare(D::kData))) {
            rezultat = std::move(*data);
            Inchide(true);
        } else {
            PuneText(D::kIndiciu, D::kIndiciuText);
        }
    }

    void renunta() {
        rezultat.reset();
        Inchide(false);
    }

    void LaClic(std::int32_t item) override {
        if (item == D::kPune) pune();
        if (item == D::kRenunta) renunta();
    }

    void LaTasta(std::int32_t tasta) override {
        if (tasta == kTastaReturn || tasta == kTastaEnter) pune();
        if (tasta == kTastaEscape) renunta();
    }
};

}  // namespace

std::pair<std::string, std::string> DataAprobariiDialog::ImparteExplicatia(std::string_view text) {
    const std::size_t punct = text.find(". ");
    if (punct == std::string_view::npos) return {std::string(text), {}};
    return {std::string(text.substr(0, punct + 1)), std::string(text.substr(punct + 2))};
}

std::optional<std::string> DataAprobariiDialog::Arata(const std::string& dataStocata) {
    FereastraDataAprobarii f(dataStocata);
    const bool acceptat = f.Ruleaza();
    if (acceptat && f.rezultat) return f.rezultat;
    return std::nullopt;
}

}  // namespace QV::AcBridge
