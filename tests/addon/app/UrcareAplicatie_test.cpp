#include "addon/app/UrcareAplicatie.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AppFixture.hpp"
#include "acbridge/common/AcHostPalettes.hpp"
#include "addon/app/Application.hpp"
#include "addon/features/ValidationService.hpp"
#include "addon/net/UrcareService.hpp"
#include "addon/net/UrcareServiceFixture.hpp"
#include "addon/svc/ProjectService.hpp"
#include "export/PlanElements.hpp"
#include "store/WorkingStore.hpp"

namespace QV::Addon {
namespace {

using UrcareAplicatieTest = AppTest::AppFixture;
using Core::Nimbara::StareUrcare;

TEST_F(UrcareAplicatieTest, withoutAnOpenStoreThePlanCannotBeRead) {
    Store::WorkingStore store;
    auto r = CitesteElementelePlanului(store, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(9, r.error().codeNumber());
    EXPECT_EQ("depozitul nu e deschis", r.error().message);
    EXPECT_EQ("urcare", r.error().where);
}

TEST_F(UrcareAplicatieTest, theApplicationHasAnUploadOnlyWithASource) {
    AcBridge::HostServices faraSursa = runtime.services();
    faraSursa.uploadSource = nullptr;
    {
        Application app(faraSursa);
        EXPECT_EQ(nullptr, app.urcare());
        EXPECT_FALSE(app.validation().onResultKept);
    }
    Application app(runtime.services());
    ASSERT_NE(nullptr, app.urcare());
    EXPECT_TRUE(app.validation().onResultKept);
    EXPECT_EQ(StareUrcare::Stare::Nimic, app.urcare()->stare().stare.fel);
}

TEST_F(UrcareAplicatieTest, theToolbarIsMarkedExactlyWhileAQuestionWaits) {
    Svc::UrcareTest::SursaDeTest sursa;
    AcBridge::HostServices s = runtime.services();
    s.uploadSource = &sursa;
    Application app(s);
    ASSERT_NE(nullptr, app.urcare());

    std::vector<std::uint8_t> semne;
    auto& ferestre = AcBridge::Ferestre();
    const auto inainte = ferestre.toolbarSetMark;
    ferestre.toolbarSetMark = [&](std::uint8_t semn) { semne.push_back(semn); };

    // Another place uploads this plan: this copy is asked about.
    Core::Nimbara::LegaturaPlan legatura;
    legatura.locuri = {"solo:\\alt\\casa.pln"};
    Core::Model::ProjectPins pins;
    pins.projectGuid = Core::Uuid::random();
    pins.legaturaNimbara = legatura.inCbor();
    ASSERT_TRUE(app.project().savePins(pins));
    app.urcare()->incearca();
    EXPECT_EQ(StareUrcare::Stare::Intrebare, app.urcare()->stare().stare.fel);
    ASSERT_TRUE(app.urcare()->raspunsCopie(Svc::RaspunsCopie::NuUrca));
    EXPECT_EQ(StareUrcare::Stare::OpritDeTine, app.urcare()->stare().stare.fel);
    ferestre.toolbarSetMark = inainte;
    EXPECT_EQ((std::vector<std::uint8_t>{1, 0}), semne);
}

}  // namespace
}  // namespace QV::Addon
