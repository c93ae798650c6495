#pragma once
// A fresh stand-in host bound to the add-on, with the data root in a temporary folder and the
// interface in Romanian. Tear-down runs FreeData so that no state reaches the next test.

#include <gtest/gtest.h>

#include <memory>

#include "addon/AddOnDelegate.hpp"
#include "addon/Gazda.hpp"
#include "addon/Intrare.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::TestHelpers {

class AddOnTest : public ::testing::Test {
protected:
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    std::unique_ptr<Host::Host> host = std::make_unique<Host::Host>();

    void SetUp() override {
        Limba::Seteaza(Limba::kRomana);
        SeteazaGazda(host.get());
    }

    void TearDown() override {
        FreeData();
        SeteazaFabricaDelegat({});
        SeteazaGazda(nullptr);
        Limba::Seteaza(Limba::kRomana);
    }

    // CheckEnvironment, RegisterInterface and Initialize; answers Initialize's code.
    std::int32_t start() {
        QvAddOnEnvironment env{};
        EXPECT_EQ(2, CheckEnvironment(&env));
        EXPECT_EQ(0, RegisterInterface());
        return Initialize();
    }

    std::string menuText(std::int32_t menu) { return host->windows().menuItemText(menu, 1).value_or("<none>"); }
};

}  // namespace QV::Addon::TestHelpers
