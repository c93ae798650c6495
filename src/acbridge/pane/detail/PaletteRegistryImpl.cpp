#include "acbridge/pane/detail/PaletteRegistryImpl.hpp"

namespace QV::AcBridge::detail {

namespace {

void run(const std::function<void()>& reaction) {
    if (reaction) reaction();
}

}  // namespace

Core::Status PaletteRegistryImpl::ensureReady() { return {}; }

void PaletteRegistryImpl::release() {}

bool PaletteRegistryImpl::isBusy() { return false; }

void PaletteRegistryImpl::emit(const char* name, const std::string& payload) {
    if (hooks_.emitEvent) hooks_.emitEvent(name, payload);
}

void PaletteRegistryImpl::emitEmpty(const char* name) { emit(name, "{}"); }

void PaletteRegistryImpl::notifyPlanChanged() {
    run(hooks_.indicatoriPlanulSaSchimbat);
    run(hooks_.zoneLiniiPlanulSaSchimbat);
}

void PaletteRegistryImpl::notifyValidationFinished() {
    run(hooks_.spuneVerificareNoua);
    run(hooks_.ghidVerificareNoua);
    run(hooks_.zoneLiniiVerificareNoua);
}

void PaletteRegistryImpl::notifyUploadChanged() {
    run(hooks_.ghidUrcareNoua);
    run(hooks_.semnareUrcareNoua);
}

}  // namespace QV::AcBridge::detail
