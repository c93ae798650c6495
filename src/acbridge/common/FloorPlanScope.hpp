#pragma once
// Makes the floor plan the current database for the length of a scope, so that commands that read
// or change the model see the model whatever window happens to be in front.

#include <cstdint>

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

class FloorPlanScope {
public:
    // Switches to the floor plan unless it is current already or the current one cannot be read.
    explicit FloorPlanScope(Host::Host& host);
    ~FloorPlanScope();
    FloorPlanScope(const FloorPlanScope&) = delete;
    FloorPlanScope& operator=(const FloorPlanScope&) = delete;

    // The owner arms the scope once it is in force; only an armed scope restores on unwinding.
    void arm() { armed_ = true; }
    // Restores the database that was current at the start (if this scope changed it); idempotent.
    void end();
    bool switched() const { return switched_; }

private:
    Host::Host& host_;
    std::int32_t previous_ = 0;
    bool switched_ = false;
    bool armed_ = false;
};

}  // namespace QV::AcBridge
