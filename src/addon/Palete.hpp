#pragma once
// The add-on's two HTML palettes: the main palette, which shows the web application at a hash
// route, and the surface window, which shows one route at a time in a window sized for it. Each
// is one process-wide window made on first use; its pane carries the endpoints mounted before
// the page object was published, and events reach the page as scripts run on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "acbridge/pane/IBrowserPane.hpp"
#include "api/Codes.hpp"
#include "api/Geometry.hpp"
#include "api/Windows.hpp"

namespace QV::Core::Threads {
class IMainThreadExecutor;
}

namespace QV::AcBridge {

namespace detail {
class FereastraHtml;
}

class QVPalette {
public:
    ~QVPalette();
    QVPalette(const QVPalette&) = delete;
    QVPalette& operator=(const QVPalette&) = delete;

    // The window, made on first use (mount hook, page object, then the page at "#/home"). Main
    // thread only. Null when there is no host or the host refuses to create the window.
    static QVPalette* Instance();
    static Host::Code Register();
    // Drops the registration and the window, and forgets the executor: from then on an event
    // posts nothing.
    static void Unregister();
    static void SetMountHook(PaneMountHook hook);
    static bool HasMountHook();
    // May be null. Taken under the lock that every emitter holds while it posts.
    static void SetExecutor(Core::Threads::IMainThreadExecutor* executor);
    // Shows the palette at a route: the first opening makes it and loads the route; a later one
    // navigates the loaded application (nothing more on the fallback page).
    static void OpenAt(std::string_view route);
    // Any thread. With an executor the event is posted; without one it is handled at once on the
    // main thread and dropped on any other thread. The page gets it only while the palette
    // exists and shows the web application (also while hidden).
    static void EmitEvent(const char* name, const std::string& payload);
    static void EmitBareEvent(const char* name);

    // base + "?surface=" + surface + route.
    static std::string PageUrl(std::string_view base, std::string_view route, std::string_view surface);
    static std::string HashNavigationScript(std::string_view route);
    static std::int32_t RefId();

    // The web application at the route, or the fallback page when it is not beside the add-on.
    void LoadPage(std::string_view route);
    // "none", "spa" or "embedded".
    std::string_view PageMode() const { return pageMode_; }
    const std::string& PageBase() const { return pageBase_; }
    const std::string& CurrentPageUrl() const { return pageUrl_; }

private:
    explicit QVPalette(std::unique_ptr<detail::FereastraHtml> fereastra);

    static void RunEmitScript(const std::string& name, const std::string& payload);
    static Host::Code PaletteControlCallback(std::int32_t refId, std::int32_t message, Host::UiReply& answer);
    static Host::Code PanelEvent(const Host::UiEvent& event, Host::UiReply& answer);

    std::unique_ptr<detail::FereastraHtml> fereastra_;
    std::string pageMode_ = "none";
    std::string pageBase_;
    std::string pageUrl_;
};

class QVSurfacePalette {
public:
    ~QVSurfacePalette();
    QVSurfacePalette(const QVSurfacePalette&) = delete;
    QVSurfacePalette& operator=(const QVSurfacePalette&) = delete;

    // Made on first use with the page at "#/parcela". Main thread only; null as for QVPalette.
    static QVSurfacePalette* Instance();
    static Host::Code Register();
    static void Unregister();
    static void SetMountHook(PaneMountHook hook);
    static bool HasMountHook();
    static void SetExecutor(Core::Threads::IMainThreadExecutor* executor);
    // Shows the window at the route. A new route sets the window's size for it; opening the same
    // route again keeps the size the user chose.
    static void OpenAt(std::string_view route);
    // Hides the window and forgets that it was wanted open; the current route stays.
    static void Close();
    // Any thread: the window exists, is wanted open and shows this route.
    static bool IsShowing(std::string_view route);
    // Any thread. Delivered only while the window shows that route, both now and when the
    // posted task runs; dropped on a worker thread when no executor is set.
    static void EmitEventOnRoute(const char* name, const std::string& payload, std::string_view route);
    // Moves the window next to the anchor (screen units): below it when there is room on the
    // anchor's monitor, else to its right, else to its left.
    static void PlaceOnMonitor(const Host::Box& anchor);
    static std::int32_t RefId();

    void LoadPage(std::string_view route);
    bool PageLoaded() const { return pageLoaded_; }

private:
    explicit QVSurfacePalette(std::unique_ptr<detail::FereastraHtml> fereastra);

    static void RunEmitScript(const std::string& name, const std::string& payload, const std::string& route);
    static Host::Code PaletteControlCallback(std::int32_t refId, std::int32_t message, Host::UiReply& answer);
    static Host::Code PanelEvent(const Host::UiEvent& event, Host::UiReply& answer);

    std::unique_ptr<detail::FereastraHtml> fereastra_;
    bool pageLoaded_ = false;
};

}  // namespace QV::AcBridge
