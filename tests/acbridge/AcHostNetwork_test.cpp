#include "acbridge/common/AcHostNetwork.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/network/PiesaRetea.hpp"
#include "acbridge/network/StalpiTraseu.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

IAcHost::Retea reteaDe(std::size_t puncte) {
    IAcHost::Retea r;
    for (std::size_t i = 0; i < puncte; ++i) r.puncte.push_back({100.0 + 10.0 * i, 200.0 + (i % 2 ? 5.0 : 0.0)});
    return r;
}

class PuneReteaTest : public ::testing::Test {
protected:
    void SetUp() override {
        limba_ = Limba::Curenta();
        Limba::Seteaza(Limba::kEngleza);
    }
    void TearDown() override { Limba::Seteaza(limba_); }

    Host::Host host;
    AcHostImpl impl{host};

    Host::Element obiect(const std::string& guidText) {
        const auto g = AcBridge::GuidDinText(guidText);
        EXPECT_TRUE(g.has_value()) << guidText;
        Host::Guid h;
        if (g) h.bytes = g->bytes;
        const auto e = host.elements().get(h);
        EXPECT_TRUE(e.has_value());
        return e ? *e : Host::Element{};
    }

    static const Host::LibParam& param(const Host::Element& e, std::string_view nume) {
        const auto& ps = std::get<Host::ObjectData>(e.body).params;
        const auto it = std::find_if(ps.begin(), ps.end(), [&](const auto& p) { return p.name == nume; });
        EXPECT_NE(it, ps.end()) << nume;
        return *it;
    }

    // Replaces the stored network part's parameters inside a step.
    void editeazaPiesa(const std::function<void(std::vector<Host::LibParam>&)>& f) {
        ASSERT_EQ(Host::kOk, host.undo().run("edit", [&] {
            auto index = host.library().find(AcBridge::kNumePiesaRetea);
            if (!index) return index.error();
            auto p = host.library().get(*index);
            f(p->params);
            return host.library().update(*p);
        }));
    }

    std::int32_t strat(const std::string& nume) {
        Host::Attribute a;
        a.type = Host::AttributeType::Layer;
        a.name = nume;
        a.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
        EXPECT_EQ(Host::kOk, host.undo().run("layer", [&] { return host.attributes().create(a); }));
        return a.index;
    }

private:
    int limba_ = 0;
};

// The route is stored relative to the first point, which is the object's position.
TEST_F(PuneReteaTest, placesAnObjectAtTheFirstPointWithRelativeRoute) {
    IAcHost::Retea r;
    r.puncte = {{100, 200}, {130, 240}, {90, 180}};
    const auto guid = impl.puneRetea(r);
    ASSERT_TRUE(guid.has_value()) << guid.error().message;
    EXPECT_EQ(36u, guid->size());

    const auto e = obiect(*guid);
    EXPECT_EQ(Host::ElementType::Object, e.type);
    const auto& o = std::get<Host::ObjectData>(e.body);
    EXPECT_EQ(*host.library().find("Quorvia Retea"), o.libPart);
    EXPECT_DOUBLE_EQ(100, o.position.x);
    EXPECT_DOUBLE_EQ(200, o.position.y);
    EXPECT_DOUBLE_EQ(0, o.angle);
    EXPECT_DOUBLE_EQ(1, o.xRatio);
    EXPECT_DOUBLE_EQ(1, o.yRatio);
    EXPECT_FALSE(o.mirrored);

    EXPECT_DOUBLE_EQ(3, param(e, "nNod").number);
    EXPECT_DOUBLE_EQ(StalpiTraseu::VersiuneaScriptului(), param(e, "scv").number);
    const auto& xn = param(e, "xn").numbers;
    const auto& yn = param(e, "yn").numbers;
    ASSERT_EQ(30u, xn.size());
    ASSERT_EQ(30u, yn.size());
    EXPECT_DOUBLE_EQ(0, xn[0]);
    EXPECT_DOUBLE_EQ(30, xn[1]);
    EXPECT_DOUBLE_EQ(-10, xn[2]);
    EXPECT_DOUBLE_EQ(40, yn[1]);
    EXPECT_DOUBLE_EQ(-20, yn[2]);
    // The part's default route must not leak into the slots past the last point.
    for (std::size_t j = 3; j < 30; ++j) {
        EXPECT_DOUBLE_EQ(0, xn[j]) << j;
        EXPECT_DOUBLE_EQ(0, yn[j]) << j;
    }

    const auto& istoric = host.undo().history();
    ASSERT_FALSE(istoric.empty());
    EXPECT_EQ("Quorvia utility network", istoric.back().name);
}

TEST_F(PuneReteaTest, undoStepIsNamedInTheInterfaceLanguage) {
    Limba::Seteaza(0);
    ASSERT_NE(Limba::kEngleza, Limba::Curenta());
    ASSERT_TRUE(impl.puneRetea(reteaDe(2)).has_value());
    EXPECT_EQ("Retea Quorvia", host.undo().history().back().name);
}

// Too few points, and more points than the part holds, are refused before any undo step: a
// longer route must be split by the caller rather than silently cut short.
TEST_F(PuneReteaTest, pointCountOutsideTwoToThirtyIsRefusedBeforeAnyStep) {
    struct Caz {
        std::size_t puncte;
        bool plasat;
    };
    const Caz cazuri[] = {{0, false}, {1, false}, {2, true}, {30, true}, {31, false}, {40, false}};
    for (const auto& c : cazuri) {
        host.test().clearCalls();
        const auto r = impl.puneRetea(reteaDe(c.puncte));
        EXPECT_EQ(c.plasat, r.has_value()) << c.puncte;
        if (c.plasat) {
            const auto e = obiect(*r);
            EXPECT_DOUBLE_EQ(static_cast<double>(c.puncte), param(e, "nNod").number);
            EXPECT_DOUBLE_EQ(10.0 * (c.puncte - 1), param(e, "xn").numbers[c.puncte - 1]);
        } else {
            EXPECT_EQ(ErrorCode::Invalid, r.error().code) << c.puncte;
            EXPECT_EQ("AcHostImpl::puneRetea", r.error().where);
            EXPECT_EQ(0u, host.test().count("undo.run")) << c.puncte;
        }
    }
    EXPECT_EQ("reteaua cere cel putin doua puncte", impl.puneRetea(reteaDe(1)).error().message);
}

TEST_F(PuneReteaTest, partIsWrittenOnceThenFound) {
    host.test().clearCalls();
    ASSERT_TRUE(impl.puneRetea(reteaDe(2)).has_value());
    EXPECT_EQ(1u, host.test().count("library.create"));
    ASSERT_TRUE(impl.puneRetea(reteaDe(3)).has_value());
    EXPECT_EQ(1u, host.test().count("library.create"));
}

// A stale or edited stamp, or a stamp stored as an array, makes the placement rewrite the part.
TEST_F(PuneReteaTest, partWithoutTheCurrentStampIsRewrittenBeforePlacing) {
    struct Caz {
        const char* nume;
        std::function<void(Host::LibParam&)> strica;
    };
    const Caz cazuri[] = {
        {"older version", [](Host::LibParam& p) { p.number = StalpiTraseu::VersiuneaScriptului() - 1; }},
        {"edited to zero", [](Host::LibParam& p) { p.number = 0; }},
        {"array", [](Host::LibParam& p) {
             p.dim1 = 1;
             p.dim2 = 1;
             p.numbers = {p.number};
         }},
        {"renamed away", [](Host::LibParam& p) { p.name = "scv_vechi"; }},
    };
    ASSERT_TRUE(impl.puneRetea(reteaDe(2)).has_value());
    for (const auto& c : cazuri) {
        editeazaPiesa([&](auto& ps) {
            for (auto& p : ps)
                if (p.name == "scv") c.strica(p);
        });
        host.test().clearCalls();
        const auto r = impl.puneRetea(reteaDe(2));
        ASSERT_TRUE(r.has_value()) << c.nume;
        EXPECT_EQ(1u, host.test().count("library.create")) << c.nume;
        EXPECT_DOUBLE_EQ(StalpiTraseu::VersiuneaScriptului(), param(obiect(*r), "scv").number) << c.nume;
    }
}

// A current stamp on a part that lacks a geometry parameter cannot be repaired by rewriting.
TEST_F(PuneReteaTest, currentPartMissingRouteParameterIsRefused) {
    ASSERT_TRUE(impl.puneRetea(reteaDe(2)).has_value());
    editeazaPiesa([](auto& ps) { std::erase_if(ps, [](const auto& p) { return p.name == "xn"; }); });
    const auto objects = host.elements().list(Host::ElementType::Object)->size();
    const auto r = impl.puneRetea(reteaDe(2));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(ErrorCode::NotFound, r.error().code);
    EXPECT_EQ("piesa nu are toti parametrii asteptati", r.error().message);
    EXPECT_EQ("AcHostImpl::puneRetea", r.error().where);
    EXPECT_EQ(objects, host.elements().list(Host::ElementType::Object)->size());
}

TEST_F(PuneReteaTest, withoutOptionsStyleAndLayerKeepTheirDefaults) {
    auto r = reteaDe(2);
    r.aplicaOptiuni = false;
    r.creionLinie = 7;
    r.intrerupta = true;
    r.literaCod = 2;
    r.arataStalpi = false;
    r.arataZona = false;
    r.tensiune = 20;
    r.strat = "Altceva";
    const auto guid = impl.puneRetea(r);
    ASSERT_TRUE(guid.has_value());
    const auto e = obiect(*guid);
    EXPECT_EQ(host.elements().defaults(Host::ElementType::Object)->layer, e.layer);
    EXPECT_DOUBLE_EQ(1, param(e, "penLinie").number);
    EXPECT_DOUBLE_EQ(0, param(e, "intrerupta").number);
    EXPECT_DOUBLE_EQ(0, param(e, "literaCod").number);
    EXPECT_DOUBLE_EQ(1, param(e, "arataStalpi").number);
    EXPECT_DOUBLE_EQ(1, param(e, "arataZona").number);
    EXPECT_DOUBLE_EQ(110, param(e, "Un").number);
    EXPECT_DOUBLE_EQ(2, param(e, "nNod").number);
    const auto straturi = host.attributes().list(Host::AttributeType::Layer);
    ASSERT_TRUE(straturi.has_value());
    for (const auto& a : *straturi)
        EXPECT_EQ(std::string::npos, a.name.find("Quorvia Re")) << a.name;
}

TEST_F(PuneReteaTest, optionsWriteStyleButZeroPenAndVoltageKeepThePartValues) {
    struct Caz {
        std::int32_t creion;
        double tensiune;
        double penAsteptat;
        double unAsteptat;
    };
    const Caz cazuri[] = {{7, 20, 7, 20}, {0, 0, 1, 110}, {-3, -1, 1, 110}};
    for (const auto& c : cazuri) {
        auto r = reteaDe(2);
        r.aplicaOptiuni = true;
        r.creionLinie = c.creion;
        r.tensiune = c.tensiune;
        r.intrerupta = true;
        r.literaCod = 3;
        r.arataStalpi = false;
        r.arataZona = true;
        const auto guid = impl.puneRetea(r);
        ASSERT_TRUE(guid.has_value());
        const auto e = obiect(*guid);
        EXPECT_DOUBLE_EQ(c.penAsteptat, param(e, "penLinie").number) << c.creion;
        EXPECT_DOUBLE_EQ(c.unAsteptat, param(e, "Un").number) << c.tensiune;
        EXPECT_DOUBLE_EQ(1, param(e, "intrerupta").number);
        EXPECT_DOUBLE_EQ(3, param(e, "literaCod").number);
        EXPECT_DOUBLE_EQ(0, param(e, "arataStalpi").number);
        EXPECT_DOUBLE_EQ(1, param(e, "arataZona").number);
    }
}

// The wanted layer is matched after normalisation; otherwise the stage's default layer is used,
// created once and found again afterwards.
TEST_F(PuneReteaTest, layerMatchesNormalisedNameElseStageDefault) {
    const std::int32_t existent = strat("Rețele Gaz");
    struct Caz {
        const char* strat;
        bool propusa;
        const char* numeAsteptat;
    };
    const Caz cazuri[] = {
        {"retele gaz", false, "Rețele Gaz"},
        {"  RETELE GAZ ", true, "Rețele Gaz"},
        {"Nu exista", true, "Quorvia Rețele propuse"},
        {"", false, "Quorvia Rețele existente"},
        {"", true, "Quorvia Rețele propuse"},
    };
    for (const auto& c : cazuri) {
        auto r = reteaDe(2);
        r.aplicaOptiuni = true;
        r.strat = c.strat;
        r.propusa = c.propusa;
        const auto guid = impl.puneRetea(r);
        ASSERT_TRUE(guid.has_value()) << c.strat;
        const auto layer = host.attributes().get(Host::AttributeType::Layer, obiect(*guid).layer);
        ASSERT_TRUE(layer.has_value());
        EXPECT_EQ(c.numeAsteptat, layer->name) << c.strat;
    }
    EXPECT_EQ(existent, obiect(*impl.puneRetea([&] {
                                   auto r = reteaDe(2);
                                   r.aplicaOptiuni = true;
                                   r.strat = "RETELE GAZ";
                                   return r;
                               }()))
                            .layer);
    const auto straturi = host.attributes().list(Host::AttributeType::Layer);
    EXPECT_EQ(1, std::count_if(straturi->begin(), straturi->end(),
                               [](const auto& a) { return a.name == "Quorvia Rețele propuse"; }));
}

// Each host step that fails names itself in the error, and the failed step leaves no object.
TEST_F(PuneReteaTest, hostFailuresCarryTheirStepAsContext) {
    struct Caz {
        const char* op;
        int n;
        const char* context;
        bool piesaVeche;   // start from a stored part with a stale stamp
    };
    const Caz cazuri[] = {
        {"library.create", 1, "puneRetea/Create", false},
        {"library.find", 2, "puneRetea/SearchDupaCreate", false},
        {"library.get", 1, "puneRetea/GetParams", false},
        {"elements.defaults", 1, "puneRetea/GetDefaults", false},
        {"attributes.create", 1, "puneRetea/Strat", false},
        {"elements.create", 1, "puneRetea/Create", false},
        {"library.update", 1, "puneRetea/Recreate", true},
        {"library.find", 2, "puneRetea/SearchDupaRecreate", true},
        {"library.get", 2, "puneRetea/GetParams2", true},
    };
    for (const auto& c : cazuri) {
        Host::Host h;
        AcHostImpl i{h};
        auto r = reteaDe(2);
        r.aplicaOptiuni = true;
        if (c.piesaVeche) {
            ASSERT_TRUE(i.puneRetea(r).has_value());
            ASSERT_EQ(Host::kOk, h.undo().run("edit", [&] {
                auto p = h.library().get(*h.library().find("Quorvia Retea"));
                for (auto& x : p->params)
                    if (x.name == "scv") x.number = 1;
                return h.library().update(*p);
            }));
        }
        const auto objects = h.elements().list(Host::ElementType::Object)->size();
        h.test().failNth(c.op, c.n, Host::kErrMemory);
        const auto rez = i.puneRetea(r);
        ASSERT_FALSE(rez.has_value()) << c.context;
        EXPECT_EQ(c.context, rez.error().where) << c.op;
        EXPECT_EQ(Host::kErrMemory, rez.error().nativeCode) << c.op;
        EXPECT_EQ(objects, h.elements().list(Host::ElementType::Object)->size()) << c.op;
    }
}

TEST(ScrieTraseulRetelei, countsOnlyArraysWithValues) {
    auto r = reteaDe(2);
    std::vector<Host::LibParam> ps(4);
    ps[0].name = "nNod";
    ps[1].name = "scv";
    ps[2].name = "xn";  // scalar: does not count and is left alone
    ps[2].number = 5;
    ps[3].name = "yn";
    ps[3].dim1 = 2;
    ps[3].dim2 = 2;
    ps[3].numbers = {9, 9, 9, 9};
    EXPECT_EQ(3, AcBridge::ScrieTraseulRetelei(ps, r));
    EXPECT_DOUBLE_EQ(5, ps[2].number);
    EXPECT_EQ((std::vector<double>{0, 5, 0, 0}), ps[3].numbers);
}

}  // namespace
