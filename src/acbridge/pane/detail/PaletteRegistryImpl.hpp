#pragma once

#include <functional>
#include <string>

#include "acbridge/pane/IPaletteHost.hpp"

namespace QV::AcBridge::detail {

// The windows that react, filled by whoever builds them. Each reaction does nothing by itself
// when its window does not exist; an empty member is skipped.
struct PaletteHooks {
    // The main HTML palette's event delivery (name, payload as JSON text).
    std::function<void(const char* name, const std::string& payload)> emitEvent;
    // The plan changed.
    std::function<void()> indicatoriPlanulSaSchimbat;
    std::function<void()> zoneLiniiPlanulSaSchimbat;
    // A validation run finished.
    std::function<void()> spuneVerificareNoua;
    std::function<void()> ghidVerificareNoua;
    std::function<void()> zoneLiniiVerificareNoua;
    // The upload state changed.
    std::function<void()> ghidUrcareNoua;
    std::function<void()> semnareUrcareNoua;
};

// A stateless forwarder; a reaction's exception reaches the caller and stops the reactions after it.
class PaletteRegistryImpl final : public IPaletteHost {
public:
    explicit PaletteRegistryImpl(PaletteHooks hooks) : hooks_(std::move(hooks)) {}

    Core::Status ensureReady() override;
    void release() override;
    bool isBusy() override;
    void emit(const char* name, const std::string& payload) override;
    void emitEmpty(const char* name) override;
    void notifyPlanChanged() override;
    void notifyValidationFinished() override;
    void notifyUploadChanged() override;

private:
    PaletteHooks hooks_;
};

}  // namespace QV::AcBridge::detail
