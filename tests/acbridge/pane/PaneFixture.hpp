#pragma once
// A stand-in host with one palette holding a browser control (item 1), and a pane over it.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "api/Host.hpp"

namespace QV::AcBridge::detail::PaneTest {

inline constexpr std::int32_t kBrowserItem = 1;
inline constexpr const char* kMalformed =
    R"({"error":{"code":"E_BAD_REQUEST","message":"malformed JSON argument"},"ok":false})";

class PaneFixture : public ::testing::Test {
protected:
    Host::Host host;
    std::int32_t ref = 0;

    void SetUp() override {
        const Host::Guid g = *Host::Guid::parse("01C1A34E-B7E0-4465-A20F-ECB2E21C3625");
        ref = Host::refIdOf(g);
        Host::UiWindow w;
        w.refId = ref;
        w.guid = g;
        w.title = "Atribute Quorvia";
        Host::UiItem browser;
        browser.id = kBrowserItem;
        browser.kind = "browser";
        w.items = {browser};
        ASSERT_EQ(Host::kOk, host.windows().registerWindow(w, [](const Host::UiEvent&, Host::UiReply&) { return Host::kOk; }));
    }

    // What the page does: QV.<name>(argument).
    Host::Answer<std::string> callFromPage(const std::string& name, const std::string& argument) {
        return host.windows().callJs(ref, kBrowserItem, "QV", name, argument);
    }
};

}  // namespace QV::AcBridge::detail::PaneTest
