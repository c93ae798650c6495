#pragma once
// A stand-in host bound to the add-on with both HTML palettes registered, this thread as the main
// thread, the add-on's file in a temporary folder whose name has a space and a non-ASCII letter,
// and an executor that keeps posted tasks until the test runs them.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "acbridge/common/FirulPrincipal.hpp"
#include "acbridge/common/MainThreadExecutor.hpp"
#include "addon/AdresaPagina.hpp"
#include "addon/Gazda.hpp"
#include "addon/Palete.hpp"
#include "addon/QueueExecutor.hpp"
#include "api/Host.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge::TestHelpers {

using ::QV::Test::QueueExecutor;

class PaleteTest : public ::testing::Test {
protected:
    ::QV::Test::TempDir temp;
    ::QV::Test::ScopedEnv root{"QV_DATA_ROOT", (temp.path() / "data").string()};
    std::filesystem::path addOnDir = temp.path() / "Add on \xC8\x99";   // "Add on ș"
    std::unique_ptr<Host::Host> host = std::make_unique<Host::Host>();

    void SetUp() override {
        std::filesystem::create_directories(addOnDir);
        SetAddOnPathSource([dir = addOnDir] { return std::optional(dir / "libquorvia.so"); });
        Addon::SeteazaGazda(host.get());
        RetineFirulPrincipal();
        ASSERT_EQ(Host::kOk, QVPalette::Register());
        ASSERT_EQ(Host::kOk, QVSurfacePalette::Register());
    }

    void TearDown() override {
        QVPalette::Unregister();
        QVSurfacePalette::Unregister();
        QVPalette::SetMountHook({});
        QVSurfacePalette::SetMountHook({});
        SetAddOnPathSource({});
        Addon::SeteazaGazda(nullptr);
    }

    void installPage() {
        std::filesystem::create_directories(addOnDir / "ui");
        ::QV::Test::writeFile(addOnDir / "ui" / "index.html", "<!DOCTYPE html><title>t</title>");
    }
    std::string base() const { return FileUrlFromPath((addOnDir / "ui" / "index.html").string()); }

    Host::Windows& win() { return host->windows(); }
    Host::UiWindow window(std::int32_t ref) { return win().window(ref).value(); }
    std::vector<std::string> scripts(std::int32_t ref) { return win().scripts(ref, 1); }
    std::string url(std::int32_t ref) { return win().url(ref, 1).value_or("<no page>"); }
    Host::UiReply message(std::int32_t ref, std::int32_t m) { return win().sendPaletteMessage(ref, m).value(); }
    Host::UiReply fire(std::int32_t ref, std::string kind, std::string value = {}) {
        return win().fire(Host::UiEvent{ref, 0, std::move(kind), std::move(value)}).value();
    }
};

}  // namespace QV::AcBridge::TestHelpers
