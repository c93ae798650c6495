#include "acbridge/common/AcHostCoordDims.hpp"

#include <gtest/gtest.h>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/CoteNumerotate.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

using namespace QV;
using AcBridge::IAcHost;
using AcBridge::detail::AcHostImpl;
using Core::ErrorCode;

namespace {

const char* const kNumeric[] = {"iReferencePoint", "bCustomOrig",  "CustomOrigX",  "CustomOrigY",
                                "CustomOrigZ",     "CustomCoordX", "CustomCoordY", "CustomCoordZ"};
const char* const kPrefixes[] = {"strPrefix1", "strPrefix2", "strPrefix3", "strPrefix13D", "strPrefix23D", "strPrefix33D"};

Host::LibParam number(std::string name, std::int16_t type = 2) {
    Host::LibParam p;
    p.name = std::move(name);
    p.type = type;
    return p;
}

Host::LibParam text(std::string name) {
    Host::LibParam p;
    p.name = std::move(name);
    p.type = 12;
    p.text = "?";
    return p;
}

// The coordinate dimension's parameters as the host's part lists them, less the names given.
std::vector<Host::LibParam> dimensionParams(std::initializer_list<std::string_view> without = {}) {
    auto keep = [&](std::string_view n) {
        for (auto w : without)
            if (w == n) return false;
        return true;
    };
    std::vector<Host::LibParam> out{number("A"), number("B")};
    for (const char* n : kNumeric)
        if (keep(n)) out.push_back(number(n, std::string_view(n) == "iReferencePoint" ? 1 : 2));
    for (const char* n : kPrefixes)
        if (keep(n)) out.push_back(text(n));
    return out;
}

class CoordDimTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLanguage_ = Limba::Curenta();
        Limba::Seteaza(Limba::kEngleza);
        useDimensionPart(dimensionParams());
        setAnchor(580000, 420000, 85);
        host.test().clearCalls();
        host.undo().clearHistory();
    }
    void TearDown() override { Limba::Seteaza(previousLanguage_); }

    // Replaces the host's "Coordinate Dimensions" by one with these parameters.
    void useDimensionPart(std::vector<Host::LibParam> params) {
        Host::LibraryPart part;
        part.name = "Coordinate Dimensions";
        part.params = std::move(params);
        host.library().setOverwrite(true);
        ASSERT_EQ(Host::kOk, host.undo().run("part", [&] {
            auto r = host.library().create(part);
            return r ? Host::kOk : r.error();
        }));
        host.library().setOverwrite(false);
    }

    void setAnchor(double east, double north, double altitude) {
        auto geo = *host.project().geoLocation();
        geo.eastings = east;
        geo.northings = north;
        geo.altitude = altitude;
        ASSERT_EQ(Host::kOk, host.undo().run("geo", [&] {
            if (const Host::Code code = host.project().setSurveyPointLock(false)) return code;
            return host.project().setGeoLocation(geo);
        }));
    }

    std::vector<Host::LibParam> defaultParams() {
        const auto d = host.elements().defaults(Host::ElementType::Object);
        EXPECT_TRUE(d.has_value());
        return std::get<Host::ObjectData>(d->body).params;
    }

    static const Host::LibParam* param(const std::vector<Host::LibParam>& list, std::string_view name) {
        for (const auto& p : list)
            if (p.name == name) return &p;
        return nullptr;
    }

    std::int32_t dimensionPart() { return *host.library().find("Coordinate Dimensions"); }

    std::vector<Host::Element> placedDimensions() {
        std::vector<Host::Element> out;
        const auto listed = host.elements().list(Host::ElementType::Object);
        for (const auto& g : *listed) {
            auto e = *host.elements().get(g);
            if (std::get<Host::ObjectData>(e.body).libPart == dimensionPart()) out.push_back(e);
        }
        return out;
    }

    static std::string acText(const Host::Guid& g) {
        AcBridge::AcGuid a;
        a.bytes = g.bytes;
        return AcBridge::TextDinGuid(a);
    }

    Host::Host host;
    AcHostImpl impl{host};

private:
    int previousLanguage_ = 0;
};

TEST_F(CoordDimTest, theLiveAnchorBecomesTheObjectToolsDefaults) {
    ASSERT_TRUE(impl.prepareCoordDimFromLiveAnchor().has_value());
    const auto d = host.elements().defaults(Host::ElementType::Object);
    EXPECT_EQ(dimensionPart(), std::get<Host::ObjectData>(d->body).libPart);
    const auto params = defaultParams();
    const std::pair<const char*, double> numbers[] = {
        {"iReferencePoint", 2},   {"bCustomOrig", 1},       {"CustomOrigX", -580000}, {"CustomOrigY", -420000},
        {"CustomOrigZ", -85},     {"CustomCoordX", 580000}, {"CustomCoordY", 420000}, {"CustomCoordZ", 85}};
    for (const auto& [name, value] : numbers) {
        const auto* p = param(params, name);
        ASSERT_NE(nullptr, p) << name;
        EXPECT_EQ(value, p->number) << name;
    }
    const std::pair<const char*, const char*> texts[] = {{"strPrefix1", "Y (Est) "},   {"strPrefix2", "X (Nord) "},
                                                         {"strPrefix3", "Z "},         {"strPrefix13D", "Y (Est) "},
                                                         {"strPrefix23D", "X (Nord) "}, {"strPrefix33D", "Z "}};
    for (const auto& [name, value] : texts) {
        const auto* p = param(params, name);
        ASSERT_NE(nullptr, p) << name;
        EXPECT_EQ(value, p->text) << name;
    }
    EXPECT_TRUE(host.undo().history().empty()) << "tool defaults need no undo step";
}

TEST_F(CoordDimTest, theVerificationRecordShowsWhatWasWrittenAndWhatTheHostHolds) {
    IAcHost::VerificareCote check;
    ASSERT_TRUE(impl.applyCoordDimDefaults(1000, 2000, 3, &check).has_value());
    const std::vector<IAcHost::ValoareParametru> expected{
        {"iReferencePoint", 2}, {"bCustomOrig", 1},     {"CustomOrigX", -1000},  {"CustomOrigY", -2000},
        {"CustomOrigZ", -3},    {"CustomCoordX", 1000}, {"CustomCoordY", 2000}, {"CustomCoordZ", 3}};
    EXPECT_EQ(expected, check.scrise);
    EXPECT_EQ(expected, check.citite);

    // A failed read-back leaves the second list empty and is no error.
    IAcHost::VerificareCote partial;
    host.test().failNth("elements.defaults", 2, Host::kErrRefused);
    ASSERT_TRUE(impl.applyCoordDimDefaults(1000, 2000, 3, &partial).has_value());
    EXPECT_EQ(expected, partial.scrise);
    EXPECT_TRUE(partial.citite.empty());
}

TEST_F(CoordDimTest, aMissingNumericParameterLeavesTheDefaultsAlone) {
    const std::pair<int, const char*> cases[] = {
        {Limba::kEngleza, "the object does not have all the expected parameters (7 of 8)"},
        {Limba::kRomana, "obiectul nu are toti parametrii asteptati (7 din 8)"}};
    useDimensionPart(dimensionParams({"CustomCoordZ"}));
    const auto before = host.elements().defaults(Host::ElementType::Object);
    for (const auto& [language, message] : cases) {
        Limba::Seteaza(language);
        const auto r = impl.applyCoordDimDefaults(1, 2, 3, nullptr);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(ErrorCode::NotFound, r.error().code);
        EXPECT_EQ(message, r.error().message);
        EXPECT_EQ("applyCoordDimDefaults/Potrivire", r.error().where);
        EXPECT_EQ(*before, *host.elements().defaults(Host::ElementType::Object));
    }
}

TEST_F(CoordDimTest, aTextParameterDoesNotStandInForANumericOne) {
    auto params = dimensionParams({"bCustomOrig"});
    params.push_back(text("bCustomOrig"));
    useDimensionPart(params);
    const auto r = impl.applyCoordDimDefaults(1, 2, 3, nullptr);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ("the object does not have all the expected parameters (7 of 8)", r.error().message);
}

TEST_F(CoordDimTest, aMissingPrefixIsPassedOver) {
    useDimensionPart(dimensionParams({"strPrefix33D"}));
    ASSERT_TRUE(impl.applyCoordDimDefaults(1, 2, 3, nullptr).has_value());
    const auto params = defaultParams();
    EXPECT_EQ(nullptr, param(params, "strPrefix33D"));
    EXPECT_EQ("Y (Est) ", param(params, "strPrefix13D")->text);
    EXPECT_EQ("Z ", param(params, "strPrefix3")->text);
}

TEST_F(CoordDimTest, failuresOfTheDefaultsNameTheirStep) {
    struct Case {
        const char* op;
        int nth;
        ErrorCode code;
        const char* where;
    } cases[] = {
        {"library.find", 1, ErrorCode::HostApi, "applyCoordDimDefaults/Search"},
        {"library.get", 1, ErrorCode::HostApi, "applyCoordDimDefaults/GetParams"},
        {"elements.defaults", 1, ErrorCode::HostApi, "applyCoordDimDefaults/Defaults"},
        {"elements.setDefaults", 1, ErrorCode::HostApi, "applyCoordDimDefaults/Defaults"},
    };
    for (const auto& c : cases) {
        host.test().clearFaults();
        host.test().failNth(c.op, c.nth, Host::kErrRefused);
        const auto r = impl.applyCoordDimDefaults(1, 2, 3, nullptr);
        ASSERT_FALSE(r.has_value()) << c.op;
        EXPECT_EQ(c.code, r.error().code) << c.op;
        EXPECT_EQ(c.where, r.error().where) << c.op;
    }
    host.test().clearFaults();
    useDimensionPart({});
    const auto r = impl.applyCoordDimDefaults(1, 2, 3, nullptr);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(ErrorCode::NotFound, r.error().code);
    EXPECT_EQ("the object has no list of parameters", r.error().message);
    EXPECT_EQ("applyCoordDimDefaults/GetParams", r.error().where);
}

TEST_F(CoordDimTest, anAnchorNeverSetStopsEveryPlacement) {
    const struct {
        double east, north;
        bool proceeds;
    } cases[] = {{0.5, -0.8, false}, {-1, 1, false}, {1.5, 0, true}, {0, -2, true}};
    for (const auto& c : cases) {
        setAnchor(c.east, c.north, 0);
        host.test().clearCalls();
        const auto prepared = impl.prepareCoordDimFromLiveAnchor();
        const auto one = impl.placeNumberedCota();
        const auto many = impl.placeNumberedCotasAt({{1, 1}});
        EXPECT_EQ(c.proceeds, prepared.has_value()) << c.east << ", " << c.north;
        EXPECT_EQ(c.proceeds, one.has_value()) << c.east << ", " << c.north;
        EXPECT_EQ(c.proceeds, many.has_value()) << c.east << ", " << c.north;
        if (c.proceeds) continue;
        for (const auto* e : {&prepared.error(), &one.error(), &many.error()}) {
            EXPECT_EQ(ErrorCode::NotFound, e->code);
            EXPECT_EQ("the plan has no anchor yet", e->message);
            EXPECT_EQ("AcHostImpl::prepareCoordDimFromLiveAnchor", e->where);
        }
        EXPECT_EQ(0u, host.test().count("elements.create"));
        EXPECT_EQ(0u, host.test().count("undo.run"));
    }
}

TEST_F(CoordDimTest, anUnreadableGeoLocationGoesThroughTheHostMapping) {
    host.test().failNth("project.geoLocation", 1, Host::kErrRefused);
    const auto r = impl.prepareCoordDimFromLiveAnchor();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(ErrorCode::HostApi, r.error().code);
    EXPECT_EQ("AcHostImpl::prepareCoordDimFromLiveAnchor", r.error().where);
}

TEST_F(CoordDimTest, placedDimensionsAreNumberedOnFromTheHighestNumber) {
    ASSERT_EQ(Host::kOk, host.view3D().zoom({100, 200, 300, 400}));
    const auto first = impl.placeNumberedCota();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ("1", *first);
    const auto more = impl.placeNumberedCotasAt({{5, 6}, {7, 8}});
    ASSERT_TRUE(more.has_value());
    EXPECT_EQ((std::vector<std::string>{"2", "3"}), *more);

    const auto placed = placedDimensions();
    ASSERT_EQ(3u, placed.size());
    const Host::Coord where[] = {{200, 300}, {5, 6}, {7, 8}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(where[i], std::get<Host::ObjectData>(placed[i].body).position);
        EXPECT_EQ(std::to_string(i + 1), placed[i].idText);
        EXPECT_EQ(85, param(std::get<Host::ObjectData>(placed[i].body).params, "CustomCoordZ")->number);
    }
}

TEST_F(CoordDimTest, placementsThatFailPlaceNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool several;
        const char* message;
        const char* where;
    } cases[] = {
        {"no plan window", [&] { host.view3D().switchWindow(Host::WindowKind::Model3D); }, false,
         "the dimension could not be placed (no plan window, or a locked layer)", "AcHostImpl::placeNumberedCota"},
        {"locked layer", [&] { host.test().failNth("elements.create", 1, Host::kErrLayerLocked); }, false,
         "the dimension could not be placed (no plan window, or a locked layer)", "AcHostImpl::placeNumberedCota"},
        {"second of three refused", [&] { host.test().failNth("elements.create", 2, Host::kErrLayerLocked); }, true,
         "the dimensions could not be placed (no plan window, or a locked layer); none were placed",
         "AcHostImpl::placeNumberedCotasAt"},
        {"no plan window for several", [&] { host.view3D().switchWindow(Host::WindowKind::Model3D); }, true,
         "the dimensions could not be placed (no plan window, or a locked layer); none were placed",
         "AcHostImpl::placeNumberedCotasAt"},
    };
    for (const auto& c : cases) {
        host.test().clearFaults();
        ASSERT_EQ(Host::kOk, host.view3D().switchWindow(Host::WindowKind::FloorPlan));
        c.arrange();
        const auto before = placedDimensions().size();
        Core::Error error;
        if (c.several) {
            const auto r = impl.placeNumberedCotasAt({{1, 1}, {2, 2}, {3, 3}});
            ASSERT_FALSE(r.has_value()) << c.name;
            error = r.error();
        } else {
            const auto r = impl.placeNumberedCota();
            ASSERT_FALSE(r.has_value()) << c.name;
            error = r.error();
        }
        EXPECT_EQ(ErrorCode::State, error.code) << c.name;
        EXPECT_EQ(c.message, error.message) << c.name;
        EXPECT_EQ(c.where, error.where) << c.name;
        EXPECT_EQ(before, placedDimensions().size()) << c.name;
    }
}

TEST_F(CoordDimTest, renumberingAnswersZeroWithoutAStepForAnythingThatNamesNoDimension) {
    Host::Guid wall;
    ASSERT_EQ(Host::kOk, host.undo().run("wall", [&] {
        auto e = host.elements().defaults(Host::ElementType::Wall);
        auto r = host.elements().create(*e);
        if (!r) return r.error();
        wall = *r;
        return Host::kOk;
    }));
    Host::Guid plainObject;
    ASSERT_EQ(Host::kOk, host.undo().run("object", [&] {
        auto e = host.elements().defaults(Host::ElementType::Object);
        std::get<Host::ObjectData>(e->body).libPart = 1;
        auto r = host.elements().create(*e);
        if (!r) return r.error();
        plainObject = *r;
        return Host::kOk;
    }));
    host.undo().clearHistory();
    const std::vector<std::string> cases[] = {
        {},
        {"not a guid", "", acText(wall).substr(1)},
        {acText(wall)},
        {wall.text()},  // the host's own text form is not the add-on's
        {acText(plainObject)},
    };
    for (const auto& c : cases) {
        const auto r = impl.renumberDuplicateCotas(c);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(0, *r);
    }
    EXPECT_TRUE(host.undo().history().empty());
}

TEST_F(CoordDimTest, onlyTheGivenDimensionsWithADuplicateNumberAreRenumbered) {
    ASSERT_TRUE(impl.placeNumberedCotasAt({{1, 1}, {2, 2}, {3, 3}}).has_value());
    auto placed = placedDimensions();
    // A copy of the first dimension carries its number.
    ASSERT_EQ(Host::kOk, host.undo().run("copy", [&] {
        placed[2].idText = "1";
        return host.elements().change(placed[2]);
    }));
    host.undo().clearHistory();
    // The second is unique; the third shares "1" with the first, which is not given. A dimension
    // named twice is renumbered once.
    const auto r = impl.renumberDuplicateCotas(
        {acText(placed[1].guid), acText(placed[2].guid), acText(placed[2].guid)});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(1, *r);
    EXPECT_EQ("1", host.elements().get(placed[0].guid)->idText);
    EXPECT_EQ("2", host.elements().get(placed[1].guid)->idText);
    EXPECT_EQ("3", host.elements().get(placed[2].guid)->idText);
    ASSERT_EQ(1u, host.undo().history().size());
    EXPECT_EQ("Quorvia dimension numbering", host.undo().history()[0].name);

    // Nothing left to renumber: no step.
    host.undo().clearHistory();
    EXPECT_EQ(0, *impl.renumberDuplicateCotas({acText(placed[2].guid)}));
    EXPECT_TRUE(host.undo().history().empty());
}

TEST_F(CoordDimTest, aRefusedRenumberingStepGoesThroughTheHostMapping) {
    ASSERT_TRUE(impl.placeNumberedCotasAt({{1, 1}, {2, 2}}).has_value());
    auto placed = placedDimensions();
    ASSERT_EQ(Host::kOk, host.undo().run("copy", [&] {
        placed[1].idText = "1";
        return host.elements().change(placed[1]);
    }));
    Limba::Seteaza(Limba::kRomana);
    host.test().failNth("undo.run", 1, Host::kErrUndoRefused);
    const auto r = impl.renumberDuplicateCotas({acText(placed[1].guid)});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(ErrorCode::HostApi, r.error().code);
    EXPECT_EQ("AcHostImpl::renumberDuplicateCotas/Undo", r.error().where);
    EXPECT_EQ("1", host.elements().get(placed[1].guid)->idText);
}

TEST_F(CoordDimTest, setCoordDimZRewritesTheAltitudeOfEveryPlacedDimension) {
    ASSERT_TRUE(impl.placeNumberedCotasAt({{1, 1}, {2, 2}}).has_value());
    ASSERT_TRUE(impl.setCoordDimZ(120.5).has_value());
    for (const auto& e : placedDimensions()) {
        const auto& params = std::get<Host::ObjectData>(e.body).params;
        EXPECT_EQ(120.5, param(params, "CustomCoordZ")->number);
        EXPECT_EQ(-120.5, param(params, "CustomOrigZ")->number);
        EXPECT_EQ(580000, param(params, "CustomCoordX")->number) << "the rest stays";
    }
    EXPECT_EQ(2, AcBridge::ScrieCotaZero(host, dimensionPart(), 7));
}

TEST_F(CoordDimTest, setCoordDimZSucceedsWithoutThePartAndChangesNothing) {
    ASSERT_TRUE(impl.placeNumberedCotasAt({{1, 1}}).has_value());
    host.test().clearCalls();
    host.test().failAlways("library.find", Host::kErrBadName);
    EXPECT_TRUE(impl.setCoordDimZ(10).has_value());
    EXPECT_EQ(0u, host.test().count("elements.change"));
    EXPECT_EQ(0u, host.test().count("undo.run"));
}

}  // namespace
