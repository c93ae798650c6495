#pragma once
// The application over the stand-in host with the add-on bound to it, for the end-to-end tests of
// the palettes over the add-on's real routes: the demo rule pack of the build tree installed and
// pinned to a new project, and a plan of one spatial plan and one proposed functional zone.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "addon/Gazda.hpp"
#include "addon/ui/RouterFixture.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Ui::RouterTest {

class CapatFixture : public RouterFixture {
protected:
    // Where the palettes write.
    ::QV::Test::TempDir out;

    void SetUp() override {
        RouterFixture::SetUp();
        SeteazaGazda(&host);
    }

    void TearDown() override {
        SeteazaGazda(nullptr);
        RouterFixture::TearDown();
    }

    // The demo pack and its plan: "PlanSpatial" in Cluj-Napoca (with "Data_aprob" when given) and
    // a "ZFPropusa" "ZF01", both on the same 20 × 10 box.
    void PlanDemo(std::optional<std::string> dataAprobarii = std::nullopt) {
        using ::QV::Test::Geo::box;
        using ::QV::Test::Geo::polygon;
        ASSERT_NO_FATAL_FAILURE(pinDemoPack());
        syncModel();
        Core::Model::AttributeMap a;
        a.set("Judet", std::string("CJ"));
        a.set("UAT", std::string("Cluj-Napoca"));
        a.set("SIRUTA", std::string("54975"));
        if (dataAprobarii) a.set("Data_aprob", *dataAprobarii);
        ASSERT_TRUE(app->store().upsertFeature(
            Core::Model::Feature(Core::Uuid::random(), "PlanSpatial", polygon({box(0, 0, 20, 10)}), a, 1, {})));
        Core::Model::AttributeMap z;
        z.set("Cod_ZF", std::string("ZF01"));
        ASSERT_TRUE(app->store().upsertFeature(
            Core::Model::Feature(Core::Uuid::random(), "ZFPropusa", polygon({box(0, 0, 20, 10)}), z, 1, {})));
    }
};

}  // namespace QV::Addon::Ui::RouterTest
