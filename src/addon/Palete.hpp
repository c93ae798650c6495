#pragma once
// The add-on's two HTML palettes as start-up and tear-down see them: registration under their
// fixed identity, the mount hook and the executor that later carries page events, and the few
// operations the menus call. The pages themselves are not shown yet: an event that would reach
// a page is dropped.

#include <string>
#include <string_view>

#include "acbridge/pane/IBrowserPane.hpp"
#include "api/Codes.hpp"

namespace QV::Core::Threads {
class IMainThreadExecutor;
}

namespace QV::AcBridge {

class QVPalette {
public:
    static Host::Code Register();
    // Drops the window and forgets the executor: from then on an event posts nothing.
    static void Unregister();
    static void SetMountHook(PaneMountHook hook);
    static bool HasMountHook();
    // May be null. Taken under the lock that every emitter holds while it posts.
    static void SetExecutor(Core::Threads::IMainThreadExecutor* executor);
    static void OpenAt(std::string_view route);
    // Any thread. With an executor the event is posted; without one it is handled at once on the
    // main thread and dropped on any other thread.
    static void EmitEvent(const char* name, const std::string& payload);
    static void EmitBareEvent(const char* name);
};

class QVSurfacePalette {
public:
    static Host::Code Register();
    static void Unregister();
    static void SetMountHook(PaneMountHook hook);
    static bool HasMountHook();
    static void SetExecutor(Core::Threads::IMainThreadExecutor* executor);
    static void OpenAt(std::string_view route);
    static void Close();
};


}  // namespace QV::AcBridge
