// The hand-over palette as a window of the host: what a view record shows, what the lists hold,
// and what the palette reports back.

#include "addon/dialogs/PredareFixture.hpp"

#include "addon/dialogs/DialogModal.hpp"

namespace QV::AcBridge::TestPredare {
namespace {

using D = PredareDialog;

class PredareDialogTest : public PredareTest {
protected:
    std::vector<std::string> apasate;
    D* paleta = nullptr;

    void SetUp() override {
        PredareTest::SetUp();
        D::Callbacks c;
        auto nota = [this](const char* nume) { return [this, nume](D&) { apasate.emplace_back(nume); }; };
        c.laActivare = nota("activare");
        c.laVerifica = nota("verifica");
        c.laAdauga = nota("adauga");
        c.laScoate = nota("scoate");
        c.laAlegeDosarul = nota("alegeDosarul");
        c.laPreda = nota("preda");
        c.laDeschideDosarul = nota("deschideDosarul");
        c.laAlegeLocalitatea = nota("alegeLocalitatea");
        c.laCompleteazaRegulamentul = nota("completeaza");
        c.laBilant = nota("bilant");
        c.laSchimbaDosarul = [this](D&, const std::string& dosar) { apasate.push_back("dosar " + dosar); };
        paleta = D::Creeaza(c);
        ASSERT_NE(nullptr, paleta);
    }

    std::vector<std::int32_t> VizibileDintre(std::initializer_list<std::int32_t> ids) {
        std::vector<std::int32_t> v;
        for (std::int32_t id : ids)
            if (vizibil(id)) v.push_back(id);
        return v;
    }
};

TEST_F(PredareDialogTest, isRegisteredAsAPaletteAndStartsWithOnlyClose) {
    auto w = win().window(ref());
    ASSERT_TRUE(w);
    EXPECT_EQ(499u, w->flags);
    EXPECT_EQ(Host::WindowType::Palette, w->type);
    EXPECT_EQ("Pachetul de predare", w->title);
    EXPECT_EQ(520, w->width);
    EXPECT_EQ(540, w->height);
    std::vector<std::int32_t> vizibile;
    for (const Host::UiItem& it : w->items)
        if (it.visible) vizibile.push_back(it.id);
    EXPECT_EQ(std::vector<std::int32_t>{D::kInchide}, vizibile);
    // A second creation keeps the first window and its callbacks.
    EXPECT_EQ(paleta, D::Creeaza({}));
    VederePredare v;
    v.arataPachetul = v.poateVerifica = true;
    paleta->Arata(v);
    click(D::kVerifica);
    EXPECT_EQ(std::vector<std::string>{"verifica"}, apasate);
}

TEST_F(PredareDialogTest, withoutThePackageAreaOnlyTopTextsLocalityOpenFolderAndFooterShow) {
    VederePredare v;
    v.antet = "PUZ · Exemplu";
    v.nota1 = "Nota";
    v.titluVerificare = "Nu s-a verificat încă. Apasă Verifică.";
    v.textRegulament = "1 cod din plan nu are rând de regulament.";
    v.titluDocumente = "Documente: niciun dosar cerut de pachet";
    v.arataRandurile = v.arataBilant = v.arataCategoria = v.poatePreda = v.poateVerifica = true;
    v.arataAlegeLocalitatea = true;
    v.arataDeschideDosarul = true;
    v.mesaj = "Mesaj";
    paleta->Arata(v);
    EXPECT_EQ((std::vector<std::int32_t>{D::kAntet, D::kNota1, D::kAlegeLocalitatea, D::kTitluVerificare,
                                         D::kDeschideDosarul, D::kMesaj1, D::kMesaj2, D::kInchide}),
              VizibileDintre({D::kAntet, D::kNota1, D::kNota2, D::kAlegeLocalitatea, D::kTitluVerificare,
                              D::kDetaliuVerificare, D::kNotaVerificare, D::kTextRegulament, D::kListaRanduri,
                              D::kVerifica, D::kBilant, D::kCompleteaza, D::kTitluDocumente, D::kNotaDocumente,
                              D::kListaDocumente, D::kAdauga, D::kScoate, D::kDosar, D::kTitlu, D::kCategorie,
                              D::kTextDosar, D::kAlegeDosarul, D::kDeschideDosarul, D::kPreda, D::kMesaj1, D::kMesaj2,
                              D::kInchide}));

    v.arataPachetul = true;
    paleta->Arata(v);
    EXPECT_TRUE(vizibil(D::kCompleteaza));
    EXPECT_TRUE(vizibil(D::kCategorie));
    EXPECT_EQ("Predă pachetul", text(D::kPreda));
    v.etichetaPreda = "Predă cu derogare...";
    paleta->Arata(v);
    EXPECT_EQ("Predă cu derogare...", text(D::kPreda));
    EXPECT_TRUE(item(D::kAntet).bold);
    EXPECT_EQ(Host::kSmallFontSize, item(D::kMesaj1).fontSize);
}

TEST_F(PredareDialogTest, theFolderAndCategoryComeFromThePopUps) {
    EXPECT_EQ("2_Piese_scrise", paleta->DosarulAles());
    EXPECT_EQ("", paleta->CategoriaAleasa());
    SchimbaItem(ref(), D::kDosar, [](Host::UiItem& it) { it.selected = -1; });
    EXPECT_EQ("2_Piese_scrise", paleta->DosarulAles());
    VederePredare v;
    v.arataPachetul = v.arataCategoria = true;
    paleta->Arata(v);
    ASSERT_TRUE(win().fire({ref(), D::kDosar, "change", "4. Avize și acorduri"}));
    EXPECT_EQ(std::vector<std::string>{"dosar 4_Avize_acorduri"}, apasate);
    EXPECT_EQ("L", paleta->CategoriaAleasa());
    ASSERT_TRUE(win().fire({ref(), D::kCategorie, "change", "C: conformitate"}));
    EXPECT_EQ("C", paleta->CategoriaAleasa());
    ASSERT_TRUE(win().fire({ref(), D::kTitlu, "change", " \t Plan de situație\r\n"}));
    EXPECT_EQ("Plan de situație", paleta->TitlulDocumentului());
    EXPECT_EQ("x", D::NumeDosar("x"));
    EXPECT_EQ("4. Avize și acorduri", D::NumeDosar("4_Avize_acorduri"));
}

TEST_F(PredareDialogTest, aLongBlockingRowTakesTwoListRows) {
    RandBlocant scurt;
    scurt.nr = "3.1";
    scurt.mesaj = "Zona L1 nu are POT.";
    RandBlocant lung;
    lung.nr = "4.2";
    lung.mesaj = "ignorat";
    lung.explicatie = "Trei zone propuse se suprapun cu zone existente pe care planul le păstrează neschimbate, iar "
                      "suprapunerea trebuie scoasă înainte de predare, altfel arhiva nu trece de MDLPA.";
    paleta->PuneRandurile({scurt, lung});
    const auto randuri = item(D::kListaRanduri).listItems;
    ASSERT_EQ(3u, randuri.size());
    EXPECT_EQ("3.1\tZona L1 nu are POT.", randuri[0]);
    EXPECT_TRUE(randuri[1].starts_with("4.2\tTrei zone"));
    EXPECT_TRUE(randuri[2].starts_with("\t"));
    EXPECT_TRUE(randuri[2].ends_with("…"));
    ASSERT_EQ(2u, item(D::kListaRanduri).tabs.size());
    EXPECT_EQ(44, item(D::kListaRanduri).tabs[0].end);
}

TEST_F(PredareDialogTest, scoateFollowsTheViewAndTheSelectedRow) {
    DocumentAtasat a;
    a.subfolder = "1_Studii_fundamentare";
    a.title = "Studiu";
    DocumentAtasat b = a;
    b.title = "Altul";
    paleta->PuneDocumentele({a, b});
    VederePredare v;
    v.arataPachetul = true;
    v.poateScoate = true;
    v.documenteDeScos = {true, false};
    paleta->Arata(v);
    const auto randuri = item(D::kListaDocumente).listItems;
    ASSERT_EQ(2u, randuri.size());
    EXPECT_FALSE(activ(D::kScoate));
    ASSERT_TRUE(win().fire({ref(), D::kListaDocumente, "change", randuri[1]}));
    EXPECT_FALSE(activ(D::kScoate));
    ASSERT_TRUE(win().fire({ref(), D::kListaDocumente, "change", randuri[0]}));
    EXPECT_TRUE(activ(D::kScoate));
    EXPECT_EQ(0u, paleta->DocumentulAles());
    v.poateScoate = false;
    paleta->Arata(v);
    EXPECT_FALSE(activ(D::kScoate));
    // A selection beyond the last fill counts as none.
    paleta->PuneDocumentele({});
    SchimbaItem(ref(), D::kListaDocumente, [](Host::UiItem& it) {
        it.listItems = {"x"};
        it.selected = 0;
    });
    EXPECT_FALSE(paleta->DocumentulAles());
}

TEST_F(PredareDialogTest, answersTheHostsMessagesAndHidesOnClose) {
    paleta->Afiseaza();
    EXPECT_TRUE(win().sendPaletteMessage(ref(), Host::PaletteMessage::IsVisible)->flag);
    ASSERT_TRUE(win().sendPaletteMessage(ref(), Host::PaletteMessage::BeginHide));
    EXPECT_FALSE(paleta->Vizibila());
    EXPECT_FALSE(win().sendPaletteMessage(ref(), Host::PaletteMessage::IsVisible)->flag);
    paleta->Afiseaza();
    auto r = win().fire({ref(), 0, "close", {}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->flag);
    EXPECT_FALSE(paleta->Vizibila());
    paleta->Afiseaza();
    click(D::kInchide);
    EXPECT_FALSE(paleta->Vizibila());
    ASSERT_TRUE(win().fire({ref(), 0, "activate", {}}));
    EXPECT_EQ(std::vector<std::string>{"activare"}, apasate);
    // Dropped: the window is gone, and dropping again is harmless.
    D::Desfiinteaza();
    EXPECT_EQ(nullptr, D::Instanta());
    EXPECT_FALSE(win().window(ref()));
    D::Desfiinteaza();
}

}  // namespace
}  // namespace QV::AcBridge::TestPredare
