#include "core/geos/GeosContext.hpp"

#include <geos_c.h>  // prototypes only: the library itself is opened with dlopen

#include <new>

#include "core/geos/detail/GeosApi.hpp"

namespace QV::Core {

namespace {

const Geos::Api* processApi() {
    auto table = Geos::api();
    return table ? *table : nullptr;
}

void ignoreNotice(const char*, void*) {}

}  // namespace

GeosContext::GeosContext() : GeosContext(processApi()) {}

GeosContext::GeosContext(const Geos::Api* api)
    : api_(api), lastMessage_(new (std::nothrow) std::string()) {
    if (!api_) return;
    handle_ = api_->GEOS_init_r();
    if (!handle_) return;
    // Without the text (allocation failed) the handler gets no user data and does nothing.
    api_->GEOSContext_setErrorMessageHandler_r(handle_, &GeosContext::onError, lastMessage_.get());
    api_->GEOSContext_setNoticeMessageHandler_r(handle_, &ignoreNotice, nullptr);
}

GeosContext::~GeosContext() {
    if (handle_ && api_) api_->GEOS_finish_r(handle_);
}

std::string GeosContext::lastError() const { return lastMessage_ ? *lastMessage_ : std::string(); }

void GeosContext::onError(const char* message, void* userData) {
    if (!message || !userData) return;
    // GEOS calls this from inside its own C++ code: nothing may escape.
    try {
        static_cast<std::string*>(userData)->assign(message);
    } catch (...) {
    }
}

}  // namespace QV::Core
