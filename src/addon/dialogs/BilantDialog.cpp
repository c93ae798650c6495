#include "addon/dialogs/BilantDialog.hpp"

#include <algorithm>

#include "addon/dialogs/DialogModal.hpp"
#include "addon/dialogs/PredareRaspunsuri.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"

namespace QV::AcBridge {

namespace {

constexpr std::int32_t kLinieBilant = 18;

void adaugaLiniile(std::vector<std::string>& linii, std::string_view text, std::size_t latime) {
    auto [prima, aDoua] = RupeInRanduri(text, latime);
    linii.push_back(std::move(prima));
    if (!aDoua.empty()) linii.push_back(std::move(aDoua));
}

std::int32_t numarLiniiBilant(const std::vector<std::string>& linii) { return static_cast<std::int32_t>(linii.size()); }

}  // namespace

std::string TextZonaBilant(const RandBilant& rand) {
    if (rand.cod.empty()) return rand.denumire;
    if (rand.denumire.empty()) return rand.cod;
    return rand.cod + "  " + rand.denumire;
}

AspectBilant AsazaBilantul(const BilantTeritorial& bilant, std::string_view esec) {
    AspectBilant a;
    a.tabel = bilant.ok && !bilant.randuri.empty();
    if (a.tabel) {
        std::string unitati = "Suprafețe în " + (bilant.unitate.empty() ? std::string("mp") : bilant.unitate);
        if (bilant.taiatLaIntravilan) unitati += ", ale zonelor tăiate la intravilanul fiecărui strat";
        unitati += ". Totalul e suma rândurilor; procentele dau 100,00 pe fiecare coloană.";
        adaugaLiniile(a.noteSus, unitati, 96);
        for (const std::string& r : bilant.acoperire) adaugaLiniile(a.noteJos, r, 96);
        adaugaLiniile(a.noteJos, "La predare, același tabel se scrie lângă arhivă, în bilant_teritorial.csv (Excel).", 96);
    } else if (bilant.ok) {
        adaugaLiniile(a.mesaj, "Planul n-are încă nicio zonă funcțională, nici existentă, nici propusă.", 76);
    } else {
        adaugaLiniile(a.mesaj, esec.empty() ? PredareController::MesajBilantEsuat("") : std::string(esec), 76);
    }

    const std::int32_t nh = numarLiniiBilant(a.noteSus);
    const std::int32_t nm = numarLiniiBilant(a.mesaj);
    const std::int32_t nb = numarLiniiBilant(a.noteJos);
    const std::int32_t d = 28 + kLinieBilant * nh + (nh > 0 ? 6 : 0);
    a.yColoane = d;
    if (a.tabel) {
        a.randuriVizibile = std::clamp(static_cast<std::int32_t>(bilant.randuri.size()), 3, 14);
        a.inaltimeLista = kLinieBilant * a.randuriVizibile + 8;
        a.yLista = d + 20;
        a.yTotal = d + 24 + a.inaltimeLista;
        a.yNoteJos = d + 48 + a.inaltimeLista;
    } else {
        a.yMesaj = d;
        a.yNoteJos = d + 6 + kLinieBilant * nm;
    }
    a.yButon = a.yNoteJos + kLinieBilant * nb + (nb > 0 ? 6 : 0);
    a.inaltime = a.yButon + 30;
    return a;
}

namespace {

constexpr double kXListaBilant = 20;

class FereastraBilant final : public DialogModal {
public:
    enum : std::int32_t { kAntet = 1, kColoana1, kColoana2, kColoana3, kColoana4, kColoana5, kLista, kTotal1,
                          kTotal2, kTotal3, kTotal4, kTotal5, kInchide, kPrimaLinie };

    FereastraBilant(const std::string& antet, const BilantTeritorial& bilant, const AspectBilant& a)
        : DialogModal("Bilanțul teritorial", AspectBilant::kLatime, a.inaltime) {
        Adauga(ItemText(kAntet, {12, 8, 532, 26}, Stil::Ingrosat, antet));
        std::int32_t id = kPrimaLinie;
        auto linii = [&](const std::vector<std::string>& texte, std::int32_t y, Stil stil) {
            for (const std::string& t : texte) {
                Adauga(ItemText(id++, {12, static_cast<double>(y), 532, static_cast<double>(y + 18)}, stil, t));
                y += 18;
            }
        };
        linii(a.noteSus, a.yNoteSus, Stil::MicGri);
        linii(a.mesaj, a.yMesaj, Stil::Normal);
        linii(a.noteJos, a.yNoteJos, Stil::MicGri);

        Host::UiItem lista = ItemLista(kLista, {kXListaBilant, static_cast<double>(a.yLista), kXListaBilant + 504,
                                                static_cast<double>(a.yLista + a.inaltimeLista)});
        const std::vector<Coloana> coloane = coloaneBilant(0);
        PuneColoane(lista, coloane);
        for (const RandBilant& r : bilant.randuri)
            lista.listItems.push_back(RandColoane({TextZonaBilant(r), GrupeazaMiile(r.existent),
                                                   GrupeazaMiile(r.existentProcent), GrupeazaMiile(r.propus),
                                                   GrupeazaMiile(r.propusProcent)}));
        lista.visible = a.tabel;
        Adauga(std::move(lista));

        const char* titluri[] = {"Zonă funcțională", "Existent", "%", "Propus", "%"};
        const std::string total[] = {"Total", GrupeazaMiile(bilant.total.existent),
                                     GrupeazaMiile(bilant.total.existentProcent), GrupeazaMiile(bilant.total.propus),
                                     GrupeazaMiile(bilant.total.propusProcent)};
        for (std::size_t i = 0; i < coloane.size(); ++i) {
            const double x0 = kXListaBilant + coloane[i].inceput;
            const double x1 = kXListaBilant + coloane[i].sfarsit;
            Host::UiItem t = ItemText(kColoana1 + static_cast<std::int32_t>(i),
                                      {x0, static_cast<double>(a.yColoane), x1, static_cast<double>(a.yColoane + 18)},
                                      Stil::Ingrosat, titluri[i]);
            Host::UiItem s = ItemText(kTotal1 + static_cast<std::int32_t>(i),
                                      {x0, static_cast<double>(a.yTotal), x1, static_cast<double>(a.yTotal + 18)},
                                      Stil::Ingrosat, total[i]);
            if (i > 0) {
                t.align = Host::TextAlign::Right;
                s.align = Host::TextAlign::Right;
            }
            t.visible = a.tabel;
            s.visible = a.tabel;
            Adauga(std::move(t));
            Adauga(std::move(s));
        }
        Host::UiItem inchide = ItemButon(kInchide, "Închide", {432, static_cast<double>(a.yButon), 532,
                                                                static_cast<double>(a.yButon + 22)});
        inchide.isDefault = true;
        Adauga(std::move(inchide));
        TastaRapida(kTastaEscape);
    }

private:
    // The last column ends at the list's row width when that falls inside it.
    static std::vector<Coloana> coloaneBilant(std::int32_t latimeRand) {
        const std::int32_t ultima = latimeRand > 452 && latimeRand < 504 ? latimeRand : 504;
        return {{0, 272, Aliniere::Stanga, true},
                {272, 336, Aliniere::Dreapta, false},
                {336, 388, Aliniere::Dreapta, false},
                {388, 452, Aliniere::Dreapta, false},
                {452, ultima, Aliniere::Dreapta, false}};
    }

    void LaCreare() override {
        const std::int32_t latime = LatimeRanduri(Ref(), kLista);
        SchimbaItem(Ref(), kLista, [&](Host::UiItem& it) { PuneColoane(it, coloaneBilant(latime)); });
    }

    void LaClic(std::int32_t item) override {
        if (item == kInchide) Inchide(true);
    }
    void LaTasta(std::int32_t tasta) override {
        if (tasta == kTastaEscape) Inchide(false);
    }
};

}  // namespace

void BilantDialog::Arata(const std::string& antet, const BilantTeritorial& bilant, const std::string& esec) {
    const AspectBilant a = AsazaBilantul(bilant, esec);
    FereastraBilant f(antet, bilant, a);
    (void)f.Ruleaza();
}

}  // namespace QV::AcBridge
