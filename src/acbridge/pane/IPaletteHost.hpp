#pragma once
// How the add-on's services tell its windows that something they show has changed, without
// knowing the windows: named page events with a JSON payload, and three notifications.

#include <string>

#include "core/Error.hpp"

namespace QV::AcBridge {

class IPaletteHost {
public:
    virtual ~IPaletteHost() = default;
    virtual Core::Status ensureReady() = 0;
    virtual void release() = 0;
    virtual bool isBusy() = 0;
    // Any thread once the palettes have their executor: delivery is posted to the main thread.
    virtual void emit(const char* name, const std::string& payload) = 0;
    virtual void emitEmpty(const char* name) = 0;
    // Main thread only: these run the windows' reactions directly.
    virtual void notifyPlanChanged() = 0;
    virtual void notifyValidationFinished() = 0;
    virtual void notifyUploadChanged() = 0;
};

}  // namespace QV::AcBridge
