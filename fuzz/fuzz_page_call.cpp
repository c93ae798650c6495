// A page's call on the browser pane, the argument text exactly as the page's script hands it
// over: the stand-in host's script bridge calls the function the pane published, which parses
// the argument and runs its endpoint. The endpoint here gives the parsed request back inside its
// reply, so that whatever the parser let through (any text, any nesting) is also written out
// again. Every reply must be one JSON object with "ok" or "error".
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "acbridge/pane/detail/BrowserPaneImpl.hpp"
#include "api/Host.hpp"
#include "api/Windows.hpp"

namespace {

constexpr std::int32_t kPageCallBrowserItem = 1;

struct PageCallRig {
    QV::Host::Host host;
    std::int32_t ref = 0;

    PageCallRig() {
        const QV::Host::Guid g = *QV::Host::Guid::parse("6A1E2F30-4B5C-4D6E-8F70-8192A3B4C5D6");
        ref = QV::Host::refIdOf(g);
        QV::Host::UiWindow w;
        w.refId = ref;
        w.guid = g;
        QV::Host::UiItem browser;
        browser.id = kPageCallBrowserItem;
        browser.kind = "browser";
        w.items = {browser};
        if (host.windows().registerWindow(w, [](const QV::Host::UiEvent&, QV::Host::UiReply&) {
                return QV::Host::kOk;
            }) != QV::Host::kOk)
            std::abort();
        QV::AcBridge::detail::BrowserPaneImpl pane(host.windows(), ref, kPageCallBrowserItem);
        pane.registerEndpoint("echo", [](const nlohmann::json& request) {
            nlohmann::json reply = nlohmann::json::object();
            reply["ok"] = true;
            reply["request"] = request;
            return reply;
        });
        pane.commitBridge();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PageCallRig rig;
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const auto reply = rig.host.windows().callJs(rig.ref, kPageCallBrowserItem, "QV", "echo", argument);
    if (!reply) std::abort();
    const auto parsed = nlohmann::json::parse(*reply, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object() || !(parsed.contains("ok") || parsed.contains("error"))) std::abort();
    return 0;
}
