#include "acbridge/common/AcHostRoute.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "route/ScripturiObiect.hpp"

using namespace QV;
using AcBridge::AcGuid;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

AcGuid toAc(const Host::Guid& g) {
    AcGuid a;
    a.bytes = g.bytes;
    return a;
}

Host::Guid toHost(const std::string& text) {
    Host::Guid h;
    h.bytes = AcBridge::GuidDinText(text).value().bytes;
    return h;
}

const Host::LibParam* param(const std::vector<Host::LibParam>& params, std::string_view name) {
    for (const auto& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

// A small route: one closed square envelope, two turns, one bend, edit data in three pieces.
IAcHost::TraseuObiect ruta() {
    IAcHost::TraseuObiect d;
    d.x = 12;
    d.y = 34;
    d.caro.puncte = {{0, 0, 1}, {4, 0, 1}, {4, 2, 1}, {0, 2, 1}, {0, 0, -1}};
    d.caro.randuri = {5};
    d.rz = {8, std::vector<double>(16, 1.0)};
    d.rzV = {14, 27};
    d.vzC = {4, {1, 2, 90, 32.5, 3, 4, 0, 40.4}};
    d.et = {"Camion", "Traseu 1", "fara conflicte"};
    d.date = {"{\"a\":", "1", "}"};
    return d;
}

class AcHostRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLanguage_ = Limba::Curenta();
        Limba::Seteaza(Limba::kEngleza);
        AcBridge::RetineFirulPrincipal();
        host.test().makeThisThreadMain();
    }
    void TearDown() override { Limba::Seteaza(previousLanguage_); }

    // Runs a change to the model inside an undo step, as the host demands.
    template <class Fn>
    void inPas(Fn&& fn) {
        ASSERT_TRUE(impl.runUndoable("test", [&]() -> Core::Status {
            fn();
            return {};
        }));
    }

    Host::Element element(const std::string& guid) { return host.elements().get(toHost(guid)).value(); }
    const Host::ObjectData& obiect(const Host::Element& e) { return std::get<Host::ObjectData>(e.body); }

    Host::LibraryPart piesa(int kind) {
        return host.library().get(host.library().find(AcBridge::NumePiesaTraseu(kind)).value()).value();
    }

    static std::vector<Host::LibParam> piesaDinDefinitii() {
        std::vector<Host::LibParam> params;
        for (const auto& d : Traseu::ParametriObiect(0)) params.push_back(AcBridge::ParametruDinDefinitie(d, 0));
        return params;
    }

    Host::Guid slab(double z, double grosime) {
        Host::Guid g;
        inPas([&] {
            auto e = host.elements().defaults(Host::ElementType::Slab).value();
            e.level = z;
            auto& s = std::get<Host::ShapeData>(e.body);
            s.outline = Host::Outline::fromRings({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
            s.thickness = grosime;
            g = host.elements().create(e).value();
        });
        return g;
    }

    Host::Guid wall() {
        Host::Guid g;
        inPas([&] {
            auto e = host.elements().defaults(Host::ElementType::Wall).value();
            std::get<Host::WallData>(e.body) = {{0, 0}, {5, 0}, 0.3};
            g = host.elements().create(e).value();
        });
        return g;
    }

    Host::Host host;
    AcHostImpl impl{host};

private:
    int previousLanguage_ = 0;
};

TEST_F(AcHostRouteTest, firstPlacementWritesThePartAndLaterOnesReuseIt) {
    EXPECT_FALSE(impl.existaStratulTraseelor());
    EXPECT_TRUE(AcBridge::PieseleTraseului(host).empty());
    auto g = impl.puneTraseu(ruta());
    ASSERT_TRUE(g) << g.error().message;
    EXPECT_TRUE(AcBridge::GuidDinText(*g));
    EXPECT_TRUE(impl.existaStratulTraseelor());

    const auto part = piesa(0);
    EXPECT_EQ(part.params.size(), 173u);
    EXPECT_EQ(param(part.params, "scv")->number, Traseu::AmprentaScripturi(0));
    ASSERT_EQ(part.sections.size(), 5u);
    EXPECT_EQ(part.sections[2].code, "2DSC");
    EXPECT_EQ(std::string(part.sections[2].bytes.begin(), part.sections[2].bytes.end()), Traseu::Script2D());
    EXPECT_TRUE(part.sections[1].bytes.empty());

    const auto e = element(*g);
    EXPECT_EQ(e.type, Host::ElementType::Object);
    EXPECT_EQ(e.layer, host.attributes().byName(Host::AttributeType::Layer, "QV trasee vehicule")->index);
    EXPECT_EQ(obiect(e).libPart, part.index);
    EXPECT_EQ(obiect(e).position, (Host::Coord{12, 34}));
    EXPECT_EQ(param(obiect(e).params, "nRz")->number, 2);
    EXPECT_EQ(param(obiect(e).params, "et2")->text, "Traseu 1");

    const auto create = host.test().count("library.create");
    ASSERT_TRUE(impl.puneTraseu(ruta()));
    EXPECT_EQ(host.test().count("library.create"), create);
    EXPECT_EQ(impl.listeazaTrasee()->size(), 2u);
}

TEST_F(AcHostRouteTest, placementIsOneNamedUndoStep) {
    host.test().clearCalls();
    ASSERT_TRUE(impl.puneTraseu(ruta()));
    std::vector<std::string> pasi;
    for (const auto& c : host.test().calls())
        if (c.op == "undo.run") pasi.push_back(c.detail);
    ASSERT_EQ(pasi.size(), 1u);
    EXPECT_NE(pasi[0].find("Quorvia vehicle path"), std::string::npos);
}

TEST_F(AcHostRouteTest, aStalePartIsRewrittenBeforePlacing) {
    struct Caz {
        const char* nume;
        bool faraScv;
    };
    for (const Caz c : {Caz{"older stamp", false}, Caz{"no stamp", true}}) {
        SCOPED_TRACE(c.nume);
        ASSERT_TRUE(impl.puneTraseu(ruta()));
        inPas([&] {
            auto part = piesa(0);
            if (c.faraScv)
                std::erase_if(part.params, [](const Host::LibParam& p) { return p.name == "scv"; });
            else
                for (auto& p : part.params)
                    if (p.name == "scv") p.number = 12345;
            ASSERT_EQ(host.library().update(part), Host::kOk);
        });
        const auto create = host.test().count("library.create");
        ASSERT_TRUE(impl.puneTraseu(ruta()));
        EXPECT_EQ(host.test().count("library.create"), create + 1);
        EXPECT_EQ(param(piesa(0).params, "scv")->number, Traseu::AmprentaScripturi(0));
    }
}

TEST_F(AcHostRouteTest, placementFailuresAreReportedAndPlaceNothing) {
    host.library().setEmbeddedLibraryAvailable(false);
    auto r = impl.puneTraseu(ruta());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().where, "puneTraseu/Create");
    EXPECT_EQ(r.error().nativeCode, Host::kErrNoLibrary);
    host.library().setEmbeddedLibraryAvailable(true);

    // A current part that lacks one parameter the data needs.
    ASSERT_TRUE(impl.puneTraseu(ruta()));
    const auto inainte = impl.listeazaTrasee()->size();
    inPas([&] {
        auto part = piesa(0);
        std::erase_if(part.params, [](const Host::LibParam& p) { return p.name == "lg3"; });
        ASSERT_EQ(host.library().update(part), Host::kOk);
    });
    r = impl.puneTraseu(ruta());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::NotFound);
    EXPECT_EQ(r.error().message, "obiectul de traseu nu are toti parametrii asteptati");
    EXPECT_EQ(r.error().where, "AcHostImpl::puneTraseu");
    EXPECT_FALSE(r.error().nativeCode);
    EXPECT_EQ(impl.listeazaTrasee()->size(), inainte);
}

TEST_F(AcHostRouteTest, updateRefusesWhatIsNoRoute) {
    ASSERT_TRUE(impl.puneTraseu(ruta()));
    const auto perete = AcBridge::TextDinGuid(toAc(wall()));
    struct Caz {
        std::string guid;
        const char* mesaj;
    };
    const Caz cazuri[] = {
        {perete, "elementul nu e un traseu Quorvia"},
        {"not-a-guid", "guid invalid"},
        {"00000000-0000-0000-0000-0000000000AA", "guid invalid"},   // uppercase is not our form
        {"00000000-0000-0000-0000-000000000001", "elementul nu e un traseu Quorvia"},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.guid);
        auto d = ruta();
        d.guid = c.guid;
        auto r = impl.puneTraseu(d);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, ErrorCode::NotFound);
        EXPECT_EQ(r.error().message, c.mesaj);
        EXPECT_EQ(r.error().where, "AcHostImpl::puneTraseu");
    }
}

TEST_F(AcHostRouteTest, updateKeepsThePlannersDisplaySettings) {
    auto g = impl.puneTraseu(ruta());
    ASSERT_TRUE(g);
    inPas([&] {
        auto e = element(*g);
        for (auto& p : std::get<Host::ObjectData>(e.body).params)
            if (p.name == "v3d") p.number = 0;
        ASSERT_EQ(host.elements().change(e), Host::kOk);
    });
    auto d = ruta();
    d.guid = *g;
    d.x = 50;
    d.caro.puncte = {{0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 0, -1}};
    d.caro.randuri = {4};
    auto r = impl.puneTraseu(d);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(*r, *g);
    const auto e = element(*g);
    EXPECT_EQ(param(obiect(e).params, "v3d")->number, 0);
    EXPECT_EQ(param(obiect(e).params, "caro")->dim1, 4);
    EXPECT_EQ(obiect(e).position, (Host::Coord{50, 34}));
    EXPECT_EQ(impl.listeazaTrasee()->size(), 1u);
}

TEST_F(AcHostRouteTest, updateOfAnOlderBrandRouteKeepsItsPart) {
    Host::Guid g;
    inPas([&] {
        ASSERT_EQ(AcBridge::AsiguraPiesaTraseu(host, 1, "", ""), 0);
        auto e = host.elements().defaults(Host::ElementType::Object).value();
        auto& o = std::get<Host::ObjectData>(e.body);
        o.libPart = host.library().find("Vinzo Vehicle path").value();
        o.params = piesa(1).params;
        g = host.elements().create(e).value();
    });
    auto d = ruta();
    d.guid = AcBridge::TextDinGuid(toAc(g));
    ASSERT_TRUE(impl.puneTraseu(d));
    const auto e = element(d.guid);
    EXPECT_EQ(obiect(e).libPart, piesa(1).index);
    EXPECT_EQ(param(obiect(e).params, "scv")->number, Traseu::AmprentaScripturi(1));
    EXPECT_EQ(param(obiect(e).params, "nb")->description, "Vinzo data: number of chunks");
    EXPECT_TRUE(impl.esteTraseu(d.guid));
    // The older part is not the current one: nothing wrote a product part.
    EXPECT_FALSE(host.library().find("Quorvia Traseu vehicul"));
}

TEST_F(AcHostRouteTest, sharedProjectUpdateReservesTheRouteAndGivesItBack) {
    auto g = impl.puneTraseu(ruta());
    ASSERT_TRUE(g);
    host.teamwork().setShared(true);
    host.teamwork().setServerReachable(true);
    host.teamwork().addMember(2, "Ana");
    const Host::Guid hg = toHost(*g);
    host.teamwork().holdElements(std::span(&hg, 1), 0);

    auto d = ruta();
    d.guid = *g;
    d.x = 7;
    const auto trimise = host.teamwork().sendCount();
    auto r = impl.puneTraseu(d);
    ASSERT_TRUE(r) << r.error().message << " " << r.error().where;
    EXPECT_EQ(obiect(element(*g)).position.x, 7);
    EXPECT_EQ(host.teamwork().ownerOf(hg), 0);   // given back
    EXPECT_EQ(host.teamwork().sendCount(), trimise + 1);

    host.teamwork().holdElements(std::span(&hg, 1), 2);
    r = impl.puneTraseu(d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::TeamworkLocked);
    EXPECT_EQ(r.error().subiect, "Ana");

    host.teamwork().holdElements(std::span(&hg, 1), 0);
    host.teamwork().setServerReachable(false);
    r = impl.puneTraseu(d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::TeamworkOffline);
}

TEST_F(AcHostRouteTest, recognisesAndListsRouteObjectsOnly) {
    EXPECT_FALSE(impl.esteTraseu("00000000-0000-0000-0000-000000000001"));
    EXPECT_TRUE(impl.listeazaTrasee()->empty());
    auto g = impl.puneTraseu(ruta());
    ASSERT_TRUE(g);
    Host::Guid altObiect;
    inPas([&] {
        auto e = host.elements().defaults(Host::ElementType::Object).value();
        altObiect = host.elements().create(e).value();
    });
    EXPECT_TRUE(impl.esteTraseu(*g));
    EXPECT_FALSE(impl.esteTraseu(AcBridge::TextDinGuid(toAc(altObiect))));
    EXPECT_FALSE(impl.esteTraseu(AcBridge::TextDinGuid(toAc(wall()))));
    EXPECT_FALSE(impl.esteTraseu("zz"));
    EXPECT_EQ(*impl.listeazaTrasee(), std::vector<std::string>{*g});

    host.test().failAlways("elements.list", Host::kErrGeneral);
    auto lista = impl.listeazaTrasee();
    ASSERT_TRUE(lista);
    EXPECT_TRUE(lista->empty());
    host.test().clearFaults();
}

TEST_F(AcHostRouteTest, writerFillsEveryDefinitionAndShapesArrays) {
    auto params = piesaDinDefinitii();
    auto d = ruta();
    d.pct = {3, {1, 2, 0, 3, 4, 1, 5}};   // two full rows and a stray value
    d.date.assign(70, "x");
    const auto scrise = AcBridge::ScrieParametriiTraseului(host, params, d, 0);
    EXPECT_EQ(scrise, 173);
    EXPECT_EQ(param(params, "pct")->dim1, 2);
    EXPECT_EQ(param(params, "nPct")->number, 2);
    EXPECT_EQ(param(params, "nb")->number, 70);
    EXPECT_EQ(param(params, "d64")->text, "x");
    // Empty lists still get one row of zeros.
    EXPECT_EQ(param(params, "urmeC")->dim1, 1);
    EXPECT_EQ(param(params, "urmeC")->numbers, std::vector<double>{0});
    EXPECT_EQ(param(params, "neat")->dim2, 2);
    EXPECT_EQ(param(params, "caroP")->numbers, std::vector<double>{5});
    // Black pens go to a black pen of the project's table.
    const auto pen = static_cast<std::int32_t>(param(params, "pC")->number);
    const auto tabel = host.attributes().get(Host::AttributeType::PenTable, host.project().settings().currentPenTable);
    ASSERT_TRUE(tabel);
    const auto& creion = std::get<Host::PenTableData>(tabel->body).pens.at(static_cast<std::size_t>(pen - 1));
    EXPECT_EQ(creion.colour, (Host::Colour{0, 0, 0}));

    // A missing name is skipped, not an error.
    std::erase_if(params, [](const Host::LibParam& p) { return p.name == "lg5"; });
    EXPECT_EQ(AcBridge::ScrieParametriiTraseului(host, params, d, 0), 172);
}

TEST(RanduriTablou, integerDivisionAndNoColumns) {
    struct Caz {
        std::int32_t coloane;
        std::size_t valori;
        std::int32_t randuri;
    };
    for (const Caz c : {Caz{4, 8, 2}, Caz{4, 9, 2}, Caz{4, 3, 0}, Caz{0, 5, 0}, Caz{-2, 5, 0}}) {
        IAcHost::TraseuObiect::Tabel t{c.coloane, std::vector<double>(c.valori, 1.0)};
        EXPECT_EQ(AcBridge::RanduriTablou(t), c.randuri) << c.coloane << " " << c.valori;
    }
}

TEST_F(AcHostRouteTest, readsARouteBack) {
    auto g = impl.puneTraseu(ruta());
    ASSERT_TRUE(g);
    // Pieces past "nb" and rows after the last closing row are not part of the route.
    inPas([&] {
        auto e = element(*g);
        auto& o = std::get<Host::ObjectData>(e.body);
        for (auto& p : o.params) {
            if (p.name == "d04") p.text = "ignored";
            if (p.name == "caro") {
                p.numbers.insert(p.numbers.end(), {7, 7, 1, 8, 8, 1});
                p.dim1 += 2;
            }
        }
        ASSERT_EQ(host.elements().change(e), Host::kOk);
    });
    auto r = impl.citesteTraseu(*g);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->date, "{\"a\":1}");
    ASSERT_EQ(r->anvelopa.size(), 1u);
    EXPECT_EQ(r->anvelopa[0].size(), 5u);
    EXPECT_EQ(r->anvelopa[0][1], (std::array<double, 2>{4, 0}));
    EXPECT_EQ(r->vitezeViraje, (std::vector<std::int32_t>{14, 27}));
    EXPECT_EQ(r->vitezeCurbe, (std::vector<std::int32_t>{33, 40}));
    EXPECT_DOUBLE_EQ(r->x, 12);
    EXPECT_DOUBLE_EQ(r->y, 34);
    EXPECT_DOUBLE_EQ(r->unghi, 0);
}

TEST_F(AcHostRouteTest, readBackRefusals) {
    auto r = impl.citesteTraseu("00000000-0000-0000-0000-000000000001");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "planul nu are obiectul de traseu");
    auto g = impl.puneTraseu(ruta());
    ASSERT_TRUE(g);
    struct Caz {
        std::string guid;
        ErrorCode cod;
        const char* mesaj;
    };
    const Caz cazuri[] = {
        {"bad", ErrorCode::NotFound, "guid invalid"},
        {AcBridge::TextDinGuid(toAc(wall())), ErrorCode::NotFound, "elementul nu e un traseu Quorvia"},
    };
    for (const auto& c : cazuri) {
        auto x = impl.citesteTraseu(c.guid);
        ASSERT_FALSE(x);
        EXPECT_EQ(x.error().code, c.cod);
        EXPECT_EQ(x.error().message, c.mesaj);
        EXPECT_EQ(x.error().where, "AcHostImpl::citesteTraseu");
    }
    inPas([&] {
        auto e = element(*g);
        std::get<Host::ObjectData>(e.body).params.clear();
        ASSERT_EQ(host.elements().change(e), Host::kOk);
    });
    auto x = impl.citesteTraseu(*g);
    ASSERT_FALSE(x);
    EXPECT_EQ(x.error().code, ErrorCode::HostApi);
    EXPECT_EQ(x.error().message, "parametrii nu s-au putut citi");
    EXPECT_FALSE(x.error().nativeCode);
}

TEST_F(AcHostRouteTest, countsWhatARouteDraws) {
    host.library().setGenerator("Quorvia Traseu vehicul", [](const Host::Element&, const Host::LibraryPart&) {
        std::vector<Host::Primitive2D> p(4);
        p[0].kind = Host::PrimitiveKind::Polygon;
        p[0].outline = Host::Outline::fromRings({{{0, 0}, {1, 0}, {1, 1}}});
        p[1].kind = Host::PrimitiveKind::Text;
        p[2].kind = Host::PrimitiveKind::Line;
        p[3].kind = Host::PrimitiveKind::HatchBegin;
        return p;
    });
    auto g = impl.puneTraseu(ruta());
    ASSERT_TRUE(g);
    const auto varfuri = impl.varfuriTraseu(*g);
    ASSERT_TRUE(varfuri);
    EXPECT_EQ(*varfuri, 4);   // three corners and the closing vertex
    EXPECT_EQ(AcBridge::RezumatForme(), "poly=1 line=1 arc=0 text=1 alt=1");
    EXPECT_EQ(impl.citesteTraseu(*g)->texte, 1);

    auto bad = impl.varfuriTraseu("x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "guid invalid");
    host.test().failNth("elements.primitives", 1, Host::kErrGeneral);
    bad = impl.varfuriTraseu(*g);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().where, "AcHostImpl::varfuriTraseu/ShapePrims");
    EXPECT_EQ(bad.error().nativeCode, Host::kErrGeneral);
}

TEST(TipulObstacolului, wordsOfObstacleTypes) {
    struct Caz {
        std::int16_t tip;
        const char* cuvant;
    };
    for (const Caz c : {Caz{1, "perete"}, Caz{2, "stalp"}, Caz{3, "grinda"}, Caz{6, "obiect"}, Caz{8, "placa"},
                        Caz{9, "acoperis"}, Caz{10, "mesh"}, Caz{43, "shell"}, Caz{45, "morph"}, Caz{5, ""},
                        Caz{17, ""}, Caz{0, ""}})
        EXPECT_EQ(AcBridge::TipulObstacolului(c.tip), c.cuvant) << c.tip;
}

TEST_F(AcHostRouteTest, obstacleFacesSplitIntoRoadsAndCeilings) {
    const auto placa = slab(2, 0.5);
    Host::Guid coloana, usa;
    inPas([&] {
        auto c = host.elements().defaults(Host::ElementType::Column).value();
        std::get<Host::ShapeData>(c.body).outline = Host::Outline::fromRings({{{20, 0}, {21, 0}, {21, 1}, {20, 1}}});
        c.height = 3;
        coloana = host.elements().create(c).value();
        auto d = host.elements().defaults(Host::ElementType::Door).value();
        usa = host.elements().create(d).value();
    });
    const std::vector<std::string> guids = {AcBridge::TextDinGuid(toAc(coloana)), AcBridge::TextDinGuid(toAc(placa)),
                                            AcBridge::TextDinGuid(toAc(usa)), "not-a-guid"};
    auto r = impl.feteDeSus(guids);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->ignorate, 2);
    ASSERT_EQ(r->suprafete.elemente.size(), 2u);
    EXPECT_EQ(r->suprafete.elemente[0], (Traseu::ElementSuprafata{guids[0], "stalp"}));
    EXPECT_EQ(r->suprafete.elemente[1], (Traseu::ElementSuprafata{guids[1], "placa"}));
    // The slab's top at 2.5 and its underside at 2; the vertical sides go nowhere.
    double aria = 0;
    for (const auto& t : r->suprafete.triunghiuri)
        if (t.element == 1) {
            EXPECT_NEAR(t.z0, 2.5, 1e-9);
            aria += std::fabs((t.x1 - t.x0) * (t.y2 - t.y0) - (t.x2 - t.x0) * (t.y1 - t.y0)) / 2;
        }
    EXPECT_NEAR(aria, 100, 1e-9);
    ASSERT_FALSE(r->tavane.triunghiuri.empty());
    for (const auto& t : r->tavane.triunghiuri)
        if (t.element == 1) {
            EXPECT_NEAR(t.z0, 2, 1e-9);
        }
    EXPECT_DOUBLE_EQ(r->cotaNivel, 0);
}

TEST_F(AcHostRouteTest, obstacleFacesOnlyOnTheMainThread) {
    Core::Result<IAcHost::FeteDeSus> r = Core::fail(ErrorCode::State, "not run");
    std::thread([&] { r = impl.feteDeSus({}); }).join();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::Invalid);
    EXPECT_EQ(r.error().message, "fetele de sus se citesc pe firul principal");
    EXPECT_EQ(r.error().where, "AcHostImpl::feteDeSus");
}

TEST_F(AcHostRouteTest, selfTestPlacesReadsAndRemovesInOneStep) {
    host.test().clearCalls();
    auto r = impl.probaTablouTraseu(2, false, "", "");
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->puncte, 2);
    EXPECT_EQ(r->puncteCitite, 4);
    EXPECT_EQ(r->codForme, 0);
    EXPECT_TRUE(AcBridge::GuidDinText(r->guid));
    EXPECT_FALSE(host.elements().exists(toHost(r->guid)));
    EXPECT_GE(r->ms, 0);
    EXPECT_EQ(host.test().count("undo.run"), 1u);
    EXPECT_TRUE(impl.listeazaTrasee()->empty());

    auto k = impl.probaTablouTraseu(20, true, "", "");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->puncteCitite, 20);
    EXPECT_TRUE(impl.esteTraseu(k->guid));
}

TEST_F(AcHostRouteTest, selfTestScriptsDoNotStayAsTheRoutePartUnlessKept) {
    const std::string proba = "! proba\nhotspot2 0, 0\n";
    auto sectiune2D = [&] {
        const auto p = piesa(0);
        return std::string(p.sections[2].bytes.begin(), p.sections[2].bytes.end());
    };
    ASSERT_TRUE(impl.probaTablouTraseu(4, false, proba, ""));
    EXPECT_EQ(sectiune2D(), Traseu::Script2D());

    ASSERT_TRUE(impl.probaTablouTraseu(4, true, proba, ""));
    EXPECT_EQ(sectiune2D(), proba);
    // Kept on purpose: later placements keep the part until the built-in scripts change.
    ASSERT_TRUE(impl.puneTraseu(ruta()));
    EXPECT_EQ(sectiune2D(), proba);
}

}  // namespace
