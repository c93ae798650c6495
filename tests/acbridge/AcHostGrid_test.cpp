#include "acbridge/common/AcHostGrid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/StraturiDeContext.hpp"
#include "api/Host.hpp"
#include "core/Caroiaj.hpp"
#include "core/Limba.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

const std::string kStratCaroiaj = "QV context \xC2\xB7 caroiaj";

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLanguage_ = Limba::Curenta();
        Limba::Seteaza(Limba::kEngleza);
    }
    void TearDown() override { Limba::Seteaza(previousLanguage_); }

    static IAcHost::Caroiaj request(double pasM = 0, bool coord = true) {
        IAcHost::Caroiaj c;
        c.x = 10;
        c.y = 20;
        c.estOrig = 580000;
        c.nordOrig = 420000;
        c.latime = 300;
        c.inaltime = 200;
        c.pasM = pasM;
        c.coord = coord;
        return c;
    }

    std::optional<Host::Element> object(const std::string& guidText) {
        const auto g = AcBridge::GuidDinText(guidText);
        if (!g) return std::nullopt;
        Host::Guid h;
        h.bytes = g->bytes;
        auto e = host.elements().get(h);
        if (!e) return std::nullopt;
        return *e;
    }

    // Every placed object of a library part, by part name.
    std::vector<Host::Guid> objectsOf(std::string_view partName) {
        std::vector<Host::Guid> out;
        const auto index = host.library().find(partName);
        if (!index) return out;
        const auto listed = host.elements().list(Host::ElementType::Object);
        for (const auto& g : *listed) {
            const auto e = host.elements().get(g);
            if (e && std::get<Host::ObjectData>(e->body).libPart == *index) out.push_back(g);
        }
        return out;
    }

    // A part of that name in the embedded library, with the given parameters.
    std::int32_t writePart(const std::string& name, std::vector<Host::LibParam> params) {
        Host::LibraryPart part;
        part.name = name;
        part.params = std::move(params);
        std::int32_t index = 0;
        EXPECT_EQ(Host::kOk, host.undo().run("part", [&] {
            auto r = host.library().create(part);
            if (!r) return r.error();
            index = *r;
            return Host::kOk;
        }));
        return index;
    }

    Host::Guid placeObjectOf(std::int32_t part) {
        Host::Guid g;
        EXPECT_EQ(Host::kOk, host.undo().run("object", [&] {
            auto e = host.elements().defaults(Host::ElementType::Object);
            if (!e) return e.error();
            auto& obj = std::get<Host::ObjectData>(e->body);
            obj.libPart = part;
            if (auto p = host.library().get(part)) obj.params = p->params;
            auto r = host.elements().create(*e);
            if (!r) return r.error();
            g = *r;
            return Host::kOk;
        }));
        return g;
    }

    static const Host::LibParam* param(const std::vector<Host::LibParam>& list, std::string_view name) {
        for (const auto& p : list)
            if (p.name == name) return &p;
        return nullptr;
    }

    static Host::LibParam real(std::string name, double value) {
        Host::LibParam p;
        p.name = std::move(name);
        p.type = 4;
        p.number = value;
        return p;
    }

    Host::Host host;
    AcHostImpl impl{host};

private:
    int previousLanguage_ = 0;
};

TEST_F(GridTest, aRectangleWithoutAreaFailsBeforeAnyUndoStep) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double latime, inaltime;
        int language;
        const char* message;
    } cases[] = {
        {0, 100, Limba::kEngleza, "the grid needs a rectangle with an area"},
        {-5, 100, Limba::kEngleza, "the grid needs a rectangle with an area"},
        {100, 0, Limba::kRomana, "caroiajul cere un dreptunghi cu suprafata"},
        {nan, 100, Limba::kEngleza, "the grid needs a rectangle with an area"},
    };
    for (const auto& c : cases) {
        Limba::Seteaza(c.language);
        host.test().clearCalls();
        auto r = request();
        r.latime = c.latime;
        r.inaltime = c.inaltime;
        const auto answer = impl.puneCaroiaj(r);
        ASSERT_FALSE(answer.has_value()) << c.latime << " x " << c.inaltime;
        EXPECT_EQ(ErrorCode::Invalid, answer.error().code);
        EXPECT_EQ(c.message, answer.error().message);
        EXPECT_EQ("AcHostImpl::puneCaroiaj", answer.error().where);
        EXPECT_TRUE(host.test().calls().empty()) << "no host call, no undo step";
    }
}

TEST_F(GridTest, theFirstGridWritesThePartAndTheSecondOnlyFindsIt) {
    ASSERT_FALSE(host.library().find("Quorvia Caroiaj 2").has_value());
    ASSERT_TRUE(impl.puneCaroiaj(request()).has_value());
    const auto index = host.library().find("Quorvia Caroiaj 2");
    ASSERT_TRUE(index.has_value());
    const auto part = *host.library().get(*index);

    EXPECT_EQ(4, part.partType);
    EXPECT_TRUE(part.placeable);
    EXPECT_FALSE(part.isTemplate);
    EXPECT_TRUE(part.embedded);
    // The parent is the host's built-in object 120 with a null revision, in the host's GUID text.
    const auto parent = host.library().builtInMainGuid(120);
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ("{" + parent->text() + "}-{00000000-0000-0000-0000-000000000000}", part.parentUnId);

    ASSERT_EQ(5u, part.sections.size());
    const std::string codes[] = {"CTXT", "1DSC", "2DSC", "VLSC", "PARD"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(codes[i], part.sections[i].code);
    const std::string comment(part.sections[0].bytes.begin(), part.sections[0].bytes.end());
    EXPECT_EQ("Caroiaj de coordonate Stereo 70, scris de Quorvia. Desimea crucilor se ia din scara plansei (se "
              "reaseaza singura cand scara se schimba) sau din pasul ales; langa fiecare cruce, X=nord si Y=est.",
              comment);
    EXPECT_TRUE(part.sections[1].bytes.empty());
    EXPECT_EQ(Core::Caroiaj::ScriptulObiectului(),
              std::string(part.sections[2].bytes.begin(), part.sections[2].bytes.end()));
    EXPECT_EQ(Core::Caroiaj::ScriptulValorilor(),
              std::string(part.sections[3].bytes.begin(), part.sections[3].bytes.end()));

    const struct {
        const char* name;
        const char* description;
        double value;
    } expected[] = {{"A", "", 100},
                    {"B", "", 100},
                    {"estOrig", "Est colt SV (Stereo 70)", 0},
                    {"nordOrig", "Nord colt SV (Stereo 70)", 0},
                    {"pasCm", "Pas pe plansa (cm)", 10},
                    {"bratMm", "Brat cruce (mm)", 1.5},
                    {"pasM", "Pas intre cruci (m; 0 = automat)", 0},
                    {"coord", "Coordonate langa cruci", 1}};
    ASSERT_EQ(std::size(expected), part.params.size());
    for (std::size_t i = 0; i < part.params.size(); ++i) {
        EXPECT_EQ(expected[i].name, part.params[i].name);
        EXPECT_EQ(expected[i].value, part.params[i].number) << expected[i].name;
        EXPECT_EQ(0, part.params[i].dim1);
        if (i >= 2) {
            EXPECT_EQ(expected[i].description, part.params[i].description);
            EXPECT_EQ(4, part.params[i].type) << expected[i].name;
        }
    }

    host.test().clearCalls();
    ASSERT_TRUE(impl.puneCaroiaj(request()).has_value());
    EXPECT_EQ(0u, host.test().count("library.create"));
    // Overwriting was switched off again: the part's name can no longer be taken over.
    EXPECT_EQ(Host::kErrNameUsed, host.undo().run("again", [&] {
        Host::LibraryPart p;
        p.name = "Quorvia Caroiaj 2";
        auto r = host.library().create(p);
        return r ? Host::kOk : r.error();
    }));
}

TEST_F(GridTest, thePlacedGridCarriesTheRequestOnTheGridContextLayer) {
    const struct {
        double pasM;
        bool coord;
    } cases[] = {{0, false}, {50, true}};
    for (const auto& c : cases) {
        const auto r = request(c.pasM, c.coord);
        const auto guid = impl.puneCaroiaj(r);
        ASSERT_TRUE(guid.has_value()) << guid.error().message;
        const auto e = object(*guid);
        ASSERT_TRUE(e.has_value()) << "the answer is the add-on's GUID text of the new object";
        EXPECT_EQ(Host::ElementType::Object, e->type);
        const auto layer = host.attributes().get(Host::AttributeType::Layer, e->layer);
        ASSERT_TRUE(layer.has_value());
        EXPECT_EQ(kStratCaroiaj, layer->name);
        EXPECT_TRUE(AcBridge::StraturiDeContext::esteMarcat(e->layer));

        const auto& obj = std::get<Host::ObjectData>(e->body);
        EXPECT_EQ(*host.library().find("Quorvia Caroiaj 2"), obj.libPart);
        EXPECT_EQ((Host::Coord{r.x, r.y}), obj.position);
        EXPECT_EQ(r.latime, obj.a);
        EXPECT_EQ(r.inaltime, obj.b);
        const std::pair<const char*, double> values[] = {{"estOrig", 580000}, {"nordOrig", 420000},
                                                         {"pasM", c.pasM},    {"coord", c.coord ? 1.0 : 0.0},
                                                         {"pasCm", 10},       {"bratMm", 1.5}};
        for (const auto& [name, value] : values) {
            const auto* p = param(obj.params, name);
            ASSERT_NE(nullptr, p) << name;
            EXPECT_EQ(value, p->number) << name;
        }
        // 0 is the automatic step, a value, not an empty answer.
        const auto step = impl.existingGridStep();
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(c.pasM, *step);
    }
}

TEST_F(GridTest, undoStepIsNamedInTheInterfaceLanguage) {
    const std::pair<int, const char*> cases[] = {{Limba::kEngleza, "Quorvia Stereo 70 grid"},
                                                 {Limba::kRomana, "Caroiaj Quorvia"}};
    for (const auto& [language, name] : cases) {
        Limba::Seteaza(language);
        host.undo().clearHistory();
        ASSERT_TRUE(impl.puneCaroiaj(request()).has_value());
        ASSERT_EQ(1u, host.undo().history().size());
        EXPECT_EQ(name, host.undo().history()[0].name);
    }
}

TEST_F(GridTest, aNewGridReplacesEveryOldGridOfBothPartsAndNothingElse) {
    const std::int32_t older = writePart("Quorvia Caroiaj", {real("pasM", 25)});
    placeObjectOf(older);
    const Host::Guid other = placeObjectOf(1);  // an object of the host's own part stays
    ASSERT_TRUE(impl.puneCaroiaj(request(100)).has_value());
    EXPECT_TRUE(objectsOf("Quorvia Caroiaj").empty());
    EXPECT_EQ(1u, objectsOf("Quorvia Caroiaj 2").size());
    ASSERT_TRUE(impl.puneCaroiaj(request(200)).has_value());
    ASSERT_EQ(1u, objectsOf("Quorvia Caroiaj 2").size());
    EXPECT_EQ(200, *impl.existingGridStep());
    EXPECT_TRUE(host.elements().exists(other));
}

TEST_F(GridTest, existingGridStepAnswersNothingWithoutACurrentGrid) {
    EXPECT_FALSE(impl.existingGridStep().has_value()) << "no part at all";
    // Only the older part's grids: they are not looked at.
    placeObjectOf(writePart("Quorvia Caroiaj", {real("pasM", 25)}));
    EXPECT_FALSE(impl.existingGridStep().has_value());
    // The current part without any placed object.
    writePart("Quorvia Caroiaj 2", {real("pasM", 25)});
    EXPECT_FALSE(impl.existingGridStep().has_value());
}

TEST_F(GridTest, existingGridStepPassesOverObjectsWithoutANumericStep) {
    Host::LibParam textStep;
    textStep.name = "pasM";
    textStep.type = 12;
    textStep.text = "50";
    const std::int32_t part = writePart("Quorvia Caroiaj 2", {textStep});
    placeObjectOf(part);
    EXPECT_FALSE(impl.existingGridStep().has_value());
}

TEST_F(GridTest, hostRefusalsFailTheWholeStepAndKeepTheOldGrid) {
    const struct {
        const char* op;
        int nth;
        const char* where;
    } cases[] = {
        {"library.find", 2, "puneCaroiaj/SearchDupaCreate"},  // 1: missing, 2: after writing it
        {"library.create", 1, "puneCaroiaj/Create"},
        {"elements.remove", 1, "puneCaroiaj/StergeVechi"},
        {"attributes.create", 1, "puneCaroiaj/Strat"},
        {"library.get", 1, "puneCaroiaj/GetParams"},
        {"elements.defaults", 1, "puneCaroiaj/GetDefaults"},
        {"elements.create", 1, "puneCaroiaj/Create"},
    };
    for (const auto& c : cases) {
        Host::Host local;
        AcHostImpl bridge{local};
        // An old grid of the older part, so the current part is still to be written.
        Host::LibraryPart older;
        older.name = "Quorvia Caroiaj";
        older.params = {real("pasM", 25)};
        Host::Guid old;
        ASSERT_EQ(Host::kOk, local.undo().run("old", [&] {
            auto index = local.library().create(older);
            if (!index) return index.error();
            auto e = local.elements().defaults(Host::ElementType::Object);
            std::get<Host::ObjectData>(e->body).libPart = *index;
            auto r = local.elements().create(*e);
            if (!r) return r.error();
            old = *r;
            return Host::kOk;
        }));
        local.test().failNth(c.op, c.nth, Host::kErrRefused);
        const auto answer = bridge.puneCaroiaj(request());
        ASSERT_FALSE(answer.has_value()) << c.op;
        EXPECT_EQ(ErrorCode::HostApi, answer.error().code) << c.op;
        EXPECT_EQ(c.where, answer.error().where) << c.op;
        EXPECT_EQ(Host::kErrRefused, answer.error().nativeCode.value_or(0)) << c.op;
        EXPECT_TRUE(local.elements().exists(old)) << c.op;
        EXPECT_EQ(1u, local.elements().list(Host::ElementType::Object)->size()) << c.op;
    }
}

TEST_F(GridTest, aPartWithoutTheFourParametersIsRefused) {
    const struct {
        std::vector<Host::LibParam> params;
        int language;
        const char* message;
    } cases[] = {
        {{real("estOrig", 0), real("nordOrig", 0), real("pasM", 0)},
         Limba::kEngleza,
         "the grid object does not have the expected parameters"},
        {{real("estOrig", 0), real("nordOrig", 0), real("pasM", 0), [] {
              auto p = real("coord", 0);
              p.dim1 = 2;  // an array does not count
              return p;
          }()},
         Limba::kRomana,
         "obiectul de caroiaj nu are parametrii asteptati"},
    };
    for (const auto& c : cases) {
        Host::Host local;
        AcHostImpl bridge{local};
        Limba::Seteaza(c.language);
        Host::LibraryPart part;
        part.name = "Quorvia Caroiaj 2";
        part.params = c.params;
        ASSERT_EQ(Host::kOk, local.undo().run("part", [&] {
            auto r = local.library().create(part);
            return r ? Host::kOk : r.error();
        }));
        const auto answer = bridge.puneCaroiaj(request());
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(ErrorCode::NotFound, answer.error().code);
        EXPECT_EQ(c.message, answer.error().message);
        EXPECT_EQ("AcHostImpl::puneCaroiaj", answer.error().where);
        EXPECT_TRUE(local.elements().list(Host::ElementType::Object)->empty());
    }
}

class SharedGridTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        old_ = placeObjectOf(writePart("Quorvia Caroiaj", {real("pasM", 25)}));
        host.teamwork().addMember(2, "Ana");
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(true);
        // The grid's layer is made under the layer settings, which this user holds here.
        auto& tw = host.teamwork();
        ASSERT_EQ(Host::kOk, tw.reserveSet(tw.lockableSet("LayerSettingsDialog"), nullptr));
    }
    Host::Guid old_;
};

TEST_F(SharedGridTest, anOldGridHeldByAnotherMemberIsNeitherDeletedNorReplaced) {
    host.teamwork().holdElements(std::vector<Host::Guid>{old_}, 2);
    host.test().clearCalls();
    const auto answer = impl.puneCaroiaj(request());
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(ErrorCode::TeamworkLocked, answer.error().code);
    EXPECT_EQ("Ana", answer.error().subiect);
    EXPECT_TRUE(host.elements().exists(old_));
    EXPECT_EQ(0u, host.test().count("elements.remove"));
    EXPECT_EQ(1u, host.elements().list(Host::ElementType::Object)->size());
    EXPECT_EQ(2, host.teamwork().ownerOf(old_)) << "the other member keeps it";
}

TEST_F(SharedGridTest, aFreeOldGridIsReservedBeforeItIsDeleted) {
    host.test().clearCalls();
    const auto answer = impl.puneCaroiaj(request());
    ASSERT_TRUE(answer.has_value()) << answer.error().where << ": " << answer.error().message;
    EXPECT_FALSE(host.elements().exists(old_));
    std::size_t reserve = 0, remove = 0;
    const auto calls = host.test().calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op == "teamwork.reserveElements") reserve = i + 1;
        if (calls[i].op == "elements.remove") remove = i + 1;
    }
    ASSERT_NE(0u, reserve);
    EXPECT_LT(reserve, remove);
    EXPECT_EQ(1u, host.teamwork().sendCount()) << "the deletion is sent before the reservation is given back";
}

TEST_F(SharedGridTest, aFailedStepGivesBackWhatItReserved) {
    host.test().failNth("elements.create", 1, Host::kErrRefused);
    const auto answer = impl.puneCaroiaj(request());
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ("puneCaroiaj/Create", answer.error().where);
    EXPECT_TRUE(host.elements().exists(old_));
    EXPECT_EQ(0, host.teamwork().ownerOf(old_));
}

TEST_F(SharedGridTest, anUnreachableServerStopsTheReplacement) {
    host.teamwork().setServerReachable(false);
    const auto answer = impl.puneCaroiaj(request());
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(ErrorCode::TeamworkOffline, answer.error().code);
    EXPECT_TRUE(host.elements().exists(old_));
}

}  // namespace
