#include "addon/net/UnelteUrcare.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "addon/net/RaspunsuriUrcare.hpp"
#include "core/Limba.hpp"

namespace QV::Addon::Svc {
namespace {

using nlohmann::json;
using Core::Nimbara::StareUrcare;
using Stare = StareUrcare::Stare;

// Restores Romanian after each test.
class LimbaUnelte : public ::testing::Test {
protected:
    void SetUp() override { Limba::Seteaza(Limba::kRomana); }
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }
};

using RaspunsuriUrcareTest = LimbaUnelte;

TEST_F(RaspunsuriUrcareTest, errorCodesAndTheirTexts) {
    EXPECT_EQ("E_NIMBARA_RETEA", CodEroarePlatforma(2));
    for (int cod : {3, 13, 14}) EXPECT_EQ("E_NIMBARA_CONT", CodEroarePlatforma(cod)) << cod;
    for (int cod : {1, 7, 9, 12}) EXPECT_EQ("E_NIMBARA_REFUZ", CodEroarePlatforma(cod)) << cod;

    EXPECT_EQ(json::parse(R"({"ok":false,"error":{"code":"E_NIMBARA_RETEA",)"
                          R"("message":"Nimbara nu răspunde acum. Încearcă din nou."}})"),
              EroareUrcareDinTip(2));
    struct Case {
        int limba;
        const char* cod;
        const char* text;
        std::string asteptat;
    };
    const Case cases[] = {
        {Limba::kEngleza, "E_NIMBARA_CONT", "", "Nimbara does not recognize the office account."},
        {Limba::kRomana, "E_NIMBARA_REFUZ", "ignorat", "Nimbara a refuzat cererea."},
        {Limba::kRomana, "E_NOT_READY", "", "Urcarea nu e pornită pe calculatorul acesta."},
        {Limba::kEngleza, "E_SAVE_FAILED", "ignorat", "The link with Nimbara did not change (E_SAVE_FAILED)."},
        {Limba::kRomana, "", "", "Legătura cu Nimbara nu s-a schimbat (?)."},
        {Limba::kRomana, "E_TEAMWORK_LOCKED", "Ioana Pop",
         "Teamwork: rezervat de Ioana Pop. Cere-i eliberarea, apoi reia."},
        {Limba::kRomana, "E_TEAMWORK_LOCKED", "", "Teamwork: rezervat de un coleg. Cere eliberarea, apoi reia."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cod) + "/" + c.text);
        Limba::Seteaza(c.limba);
        EXPECT_EQ(c.asteptat, MesajEroareUrcare(c.cod, c.text));
    }

    // The colleague comes from the error's subject; any other error keeps the save code.
    Limba::Seteaza(Limba::kRomana);
    const Core::Error tinut(Core::ErrorCode::TeamworkLocked, "AddOnObject reserved by someone else (Teamwork)", "x",
                            std::nullopt, "Ioana Pop");
    EXPECT_EQ("E_TEAMWORK_LOCKED", EroareUrcareDinEroare(tinut)["error"]["code"]);
    EXPECT_EQ("Teamwork: rezervat de Ioana Pop. Cere-i eliberarea, apoi reia.",
              EroareUrcareDinEroare(tinut)["error"]["message"]);
    Limba::Seteaza(Limba::kEngleza);
    const json altfel = EroareUrcareDinEroare(Core::Error(Core::ErrorCode::Io, "disc plin"));
    EXPECT_EQ("E_SAVE_FAILED", altfel["error"]["code"]);
    EXPECT_EQ("The link with Nimbara did not change (E_SAVE_FAILED).", altfel["error"]["message"]);
    EXPECT_EQ("the Nimbara upload is not in this build", UrcareIndisponibila()["error"]["message"]);
}

TEST_F(RaspunsuriUrcareTest, sentencesForTheUser) {
    struct Motiv {
        const char* motiv;
        const char* en;
    };
    const Motiv motive[] = {
        {"prea multe inele 7", "has too many points"},
        {"Prea multe inele 7", "cannot be read"},
        {"coordonata care nu e numar: x", "has points outside the map of Romania"},
        {"un sir cu doua puncte", "has a part with no area"},
        {"atribute prea lungi", "has too much text"},
        {"", "cannot be read"},
    };
    Limba::Seteaza(Limba::kEngleza);
    for (const Motiv& m : motive) EXPECT_EQ(m.en, MotivRefuz(m.motiv)) << m.motiv;
    EXPECT_EQ("The upload would take 1 element out of Nimbara. Is that right?", IntrebareStergeri(1));
    EXPECT_EQ("The upload would take 1,234 elements out of Nimbara. Is that right?", IntrebareStergeri(1234));
    Limba::Seteaza(Limba::kRomana);
    EXPECT_EQ("are prea multe puncte", MotivRefuz("prea multe varfuri"));
    EXPECT_EQ("Urcarea ar scoate 1 element din Nimbara. E corect?", IntrebareStergeri(1));
    EXPECT_EQ("Urcarea ar scoate 20 de elemente din Nimbara. E corect?", IntrebareStergeri(20));
    EXPECT_EQ("Urcarea ar scoate 119 elemente din Nimbara. E corect?", IntrebareStergeri(119));

    EXPECT_EQ("A. B? C.", UnestePropozitii({"A", "", "B?", "C."}));
    EXPECT_EQ("", UnestePropozitii({"", ""}));

    using L = Core::Nimbara::LucrareaAleasa;
    EXPECT_EQ("Lucrarea nu mai există în Nimbara", TextLucrare(L{"L-1", "Casa", false, true, true}));
    EXPECT_EQ("Lucrarea din Nimbara: «Casa»", TextLucrare(L{"L-1", "Casa", false, true, false}));
    EXPECT_EQ("Pare a fi «Casa»", TextLucrare(L{"L-1", "Casa", true, false, false}));
    EXPECT_EQ("Lucrarea din Nimbara: nealeasă", TextLucrare(L{}));
}

// An upload service that records what it was asked and answers what the test sets.
class UrcareInregistrata final : public IUrcareGhid {
public:
    VedereUrcare vedere;
    RaspunsLucrari lista;
    RaspunsLucrari nou;
    Core::Status rezultat;
    std::vector<std::string> apeluri;

    VedereUrcare stare() const override { return vedere; }
    // An answer takes its question away, as the service does.
    Core::Status raspunde(bool accepta) override {
        vedere.stergeriOprite = 0;
        return noteaza(accepta ? "raspunde:da" : "raspunde:nu");
    }
    Core::Status raspunsCopie(RaspunsCopie r) override {
        vedere.intrebareCopie = false;
        return noteaza("copie:" + std::to_string(static_cast<int>(r)));
    }
    Core::Status opresteUrcarea() override { return noteaza("opreste"); }
    Core::Status pornesteUrcarea() override { return noteaza("porneste"); }
    RaspunsLucrari lucrari(std::string_view cauta, bool proaspete) override {
        apeluri.push_back("lucrari:" + std::string(cauta) + (proaspete ? ":proaspete" : ""));
        return lista;
    }
    Core::Status alegeLucrare(std::string_view id) override { return noteaza("alege:" + std::string(id)); }
    RaspunsLucrari planning(std::string_view titlu) override {
        apeluri.push_back("planning:" + std::string(titlu));
        return nou;
    }

private:
    Core::Status noteaza(std::string apel) {
        apeluri.push_back(std::move(apel));
        return rezultat;
    }
};

Core::Nimbara::LucrareNimbara lucrareDeTest(const char* id, const char* titlu, const char* stare = "planning") {
    Core::Nimbara::LucrareNimbara l;
    l.id = id;
    l.titlu = titlu;
    l.localitate = "Cluj";
    l.stare = stare;
    return l;
}

using UnealtaLucrariTest = LimbaUnelte;

TEST_F(UnealtaLucrariTest, readsTheStateAndOnRequestTheJobs) {
    EXPECT_EQ("E_UNAVAILABLE", UnealtaLucrari(nullptr, json::object())["error"]["code"]);

    UrcareInregistrata u;
    u.vedere.stare.fel = Stare::LaZi;
    u.vedere.stare.ora = "09:05";
    u.lista.lucrari = {lucrareDeTest("L-1", "Casa"), lucrareDeTest("L-2", "Bloc", "archived")};
    for (const json& args : {json::object(), json{{"search", 5}}, json{{"search", nullptr}}, json("search")}) {
        SCOPED_TRACE(args.dump());
        const json r = UnealtaLucrari(&u, args);
        ASSERT_EQ(true, r["ok"]);
        const json& d = r["data"];
        EXPECT_EQ("LaZi", d["state"]);
        EXPECT_EQ("În Nimbara: la zi, 09:05", d["row"]);
        EXPECT_EQ("09:05", d["lastUpload"]);
        EXPECT_FALSE(d.contains("uploaded") || d.contains("total") || d.contains("deletions"));
        EXPECT_FALSE(d.contains("works") || d.contains("worksError"));
        EXPECT_TRUE(d["question"].is_null());
        EXPECT_TRUE(d["work"].is_null());
        EXPECT_EQ(false, d["public"]);
        EXPECT_EQ("În Nimbara: la zi, 09:05.", d["message"]);
    }
    EXPECT_TRUE(u.apeluri.empty());

    // An empty search lists every job, fetched again.
    json d = UnealtaLucrari(&u, json{{"search", ""}})["data"];
    EXPECT_EQ(std::vector<std::string>{"lucrari::proaspete"}, u.apeluri);
    EXPECT_EQ(json::parse(R"([{"finished":false,"locality":"Cluj","title":"Casa"},)"
                          R"({"finished":true,"locality":"Cluj","title":"Bloc"}])"),
              d["works"]);
    u.lista.cod = 2;
    d = UnealtaLucrari(&u, json{{"search", "x"}})["data"];
    EXPECT_FALSE(d.contains("works"));
    EXPECT_EQ("Nimbara nu răspunde acum. Încearcă din nou.", d["worksError"]);

    // A send in progress with its counts, the deletions question, a refused element, a job.
    u.vedere = {};
    u.vedere.stare.fel = Stare::Urca;
    u.vedere.stare.urcate = 1234;
    u.vedere.stare.total = 5000;
    u.vedere.stergeriOprite = 60;
    u.vedere.refuz = Core::Nimbara::ElementRespins{"e1", "lipseste geometria"};
    u.vedere.lucrare = Core::Nimbara::LucrareaAleasa{"L-1", "Casa", true, false, false};
    Limba::Seteaza(Limba::kEngleza);
    d = UnealtaLucrari(&u, json::object())["data"];
    EXPECT_EQ("In Nimbara, uploading 1,234 of 5,000", d["row"]);
    EXPECT_EQ(1234, d["uploaded"]);
    EXPECT_EQ(5000, d["total"]);
    EXPECT_EQ("deletions", d["question"]);
    EXPECT_EQ(60, d["deletions"]);
    EXPECT_EQ(json::parse(R"({"why":"has no shape"})"), d["refused"]);
    EXPECT_EQ(json::parse(R"({"chosen":false,"deleted":false,"proposed":true,"title":"Casa"})"), d["work"]);
    EXPECT_EQ("In Nimbara, uploading 1,234 of 5,000. It looks like «Casa». The upload would take 60 elements out of "
              "Nimbara. Is that right? The server refuses an element that has no shape. The upload waits until you "
              "repair it.",
              d["message"]);
}

using UnealtaUrcareTest = LimbaUnelte;

TEST_F(UnealtaUrcareTest, refusesArgumentsBeforeAnythingElse) {
    const std::string toate = "action e una din start, stop, choose_work, new_work, copy_continue, copy_new_plan, "
                              "copy_skip, deletions_remove, deletions_keep.";
    struct Case {
        json args;
        std::string mesaj;
    };
    const Case cases[] = {
        {json::object(), toate},
        {json("start"), toate},
        {json{{"action", "Start"}}, toate},
        {json{{"action", "choose_work"}, {"work", " \t"}},
         "work e titlul lucrării din Nimbara, cum îl arată read_nimbara_upload."},
        {json{{"action", "new_work"}}, "work e titlul lucrării noi din Nimbara."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        // Refused before the service is looked at: also without one.
        const json r = UnealtaUrcare(nullptr, c.args);
        EXPECT_EQ("E_INVALID", r["error"]["code"]);
        EXPECT_EQ(c.mesaj, r["error"]["message"]);
    }
    EXPECT_EQ("E_UNAVAILABLE", UnealtaUrcare(nullptr, json{{"action", "start"}})["error"]["code"]);
}

TEST_F(UnealtaUrcareTest, eachActionCallsTheServiceOnceAndAnswersItsSentence) {
    struct Case {
        json args;
        bool intrebareCopie;
        std::uint64_t stergeri;
        std::vector<std::string> apeluri;
        std::string inceput;  // the message's first sentence
    };
    const Case cases[] = {
        {json{{"action", "start"}}, false, 0, {"porneste"}, "Am pornit urcarea în Nimbara pentru proiectul acesta."},
        {json{{"action", "stop"}}, false, 0, {"opreste"}, "Am oprit urcarea și am scos planul din Nimbara."},
        {json{{"action", "choose_work"}, {"work", " Scoala "}},
         false,
         0,
         {"lucrari:Scoala:proaspete", "alege:L-1"},
         "Am ales lucrarea din Nimbara «școala»."},
        {json{{"action", "new_work"}, {"work", "Bloc"}},
         false,
         0,
         {"planning:Bloc"},
         "Am făcut în Nimbara lucrarea «Bloc» și am ales-o pentru proiect."},
        {json{{"action", "copy_continue"}}, true, 0, {"copie:0"}, "Proiectul continuă planul din Nimbara."},
        {json{{"action", "copy_new_plan"}}, true, 0, {"copie:1"},
         "Proiectul urcă într-un plan nou în Nimbara, pe aceeași lucrare."},
        {json{{"action", "copy_skip"}}, true, 0, {"copie:2"}, "Proiectul acesta nu urcă în Nimbara."},
        {json{{"action", "deletions_remove"}}, false, 5, {"raspunde:da"},
         "Urcarea scoate din Nimbara elementele care nu mai sunt în proiect."},
        {json{{"action", "deletions_keep"}}, false, 5, {"raspunde:nu"},
         "Elementele rămân în Nimbara; urcarea nu le scoate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        UrcareInregistrata u;
        u.vedere.stare.fel = Stare::OpritDeTine;
        u.vedere.intrebareCopie = c.intrebareCopie;
        u.vedere.stergeriOprite = c.stergeri;
        u.lista.lucrari = {lucrareDeTest("L-1", "școala"), lucrareDeTest("L-2", "Scoala Veche")};
        u.nou.id = "L-7";
        const json r = UnealtaUrcare(&u, c.args);
        ASSERT_EQ(true, r["ok"]) << r.dump();
        EXPECT_EQ(c.apeluri, u.apeluri);
        EXPECT_EQ(c.args["action"], r["data"]["done"]);
        EXPECT_EQ("OpritDeTine", r["data"]["state"]);
        EXPECT_EQ(c.inceput + " În Nimbara: oprit pentru proiectul acesta.", r["data"]["message"]);
    }
}

TEST_F(UnealtaUrcareTest, refusalsAndFailuresOfTheActions) {
    struct Case {
        json args;
        std::function<void(UrcareInregistrata&)> pregateste;
        std::string cod;
        std::string mesaj;
    };
    const Case cases[] = {
        {json{{"action", "copy_skip"}}, [](UrcareInregistrata& u) { u.vedere.stergeriOprite = 3; }, "E_NO_QUESTION",
         "Nu așteaptă nicio întrebare despre locul proiectului, deci nu am apăsat nimic."},
        {json{{"action", "deletions_keep"}}, [](UrcareInregistrata& u) { u.vedere.intrebareCopie = true; },
         "E_NO_QUESTION", "Nu așteaptă nicio ștergere în masă, deci nu am apăsat nimic."},
        {json{{"action", "choose_work"}, {"work", "Parc"}}, [](UrcareInregistrata&) {}, "E_NOT_FOUND",
         "Nu găsesc în Nimbara lucrarea «Parc». Lucrările biroului le arată read_nimbara_upload cu search."},
        {json{{"action", "choose_work"}, {"work", "Casa"}},
         [](UrcareInregistrata& u) { u.lista.lucrari.push_back(lucrareDeTest("L-3", "CASA ")); }, "E_AMBIGUOUS",
         "În Nimbara sunt 2 lucrări «Casa». Alege-o la pasul 1 din «Pas cu pas», unde se văd și localitățile."},
        {json{{"action", "choose_work"}, {"work", "Casa"}}, [](UrcareInregistrata& u) { u.lista.cod = 3; },
         "E_NIMBARA_CONT", "Nimbara nu recunoaște contul biroului."},
        {json{{"action", "new_work"}, {"work", "Bloc"}}, [](UrcareInregistrata& u) { u.nou.cod = 2; },
         "E_NIMBARA_RETEA", "Nimbara nu răspunde acum. Încearcă din nou."},
        {json{{"action", "new_work"}, {"work", "Bloc"}},
         [](UrcareInregistrata& u) {
             u.nou.eroare = Core::Error(Core::ErrorCode::TeamworkOffline, "offline");
         },
         "E_TEAMWORK_OFFLINE", "Teamwork: serverul nu răspunde. Intră online, apoi reia."},
        {json{{"action", "start"}},
         [](UrcareInregistrata& u) { u.rezultat = Core::fail(Core::ErrorCode::Io, "disc plin"); }, "E_SAVE_FAILED",
         "Legătura cu Nimbara nu s-a schimbat (E_SAVE_FAILED)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        UrcareInregistrata u;
        u.lista.lucrari = {lucrareDeTest("L-1", "Casa"), lucrareDeTest("L-2", "Bloc")};
        c.pregateste(u);
        const json r = UnealtaUrcare(&u, c.args);
        EXPECT_EQ(false, r["ok"]);
        EXPECT_EQ(c.cod, r["error"]["code"]);
        EXPECT_EQ(c.mesaj, r["error"]["message"]);
        // A refused question changes nothing in the service.
        if (c.cod == "E_NO_QUESTION") {
            EXPECT_TRUE(u.apeluri.empty());
        }
    }
}

}  // namespace
}  // namespace QV::Addon::Svc
