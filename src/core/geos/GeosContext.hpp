#pragma once
// One reentrant GEOS context: the handle every GEOS call needs, and the last error GEOS reported
// on it. One per worker thread or per operation on the main thread; never shared between threads.

#include <memory>
#include <string>

// GEOS's own opaque handle type (GEOSContextHandle_t is a pointer to it); declared here so that
// the GEOS header stays out of this one.
struct GEOSContextHandle_HS;

namespace QV::Core {

namespace Geos {
struct Api;
}

class GeosContext {
public:
    // A context on the process-wide function table. Never fails: when the library cannot be
    // loaded or GEOS cannot make a context, the handle is null and every operation that needs it
    // reports that itself.
    GeosContext();
    // A context on the given table; a null table gives a context without a handle, as when the
    // library cannot be loaded.
    explicit GeosContext(const Geos::Api* api);
    ~GeosContext();

    // Not copied (that would finish one handle twice) and not moved: it is made in place and
    // handed on by reference.
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;
    GeosContext(GeosContext&&) = delete;
    GeosContext& operator=(GeosContext&&) = delete;

    // The raw handle for GEOS calls; null when the context could not be made.
    GEOSContextHandle_HS* handle() const { return handle_; }
    // The table the handle was made with; every call on the handle must go through it.
    const Geos::Api* api() const { return api_; }

    // The most recent GEOS error on this context (successful calls do not clear it); empty when
    // there was none.
    std::string lastError() const;

    // GEOS's error handler: replaces the text at `userData` (a std::string) with `message`. Does
    // nothing when either is null.
    static void onError(const char* message, void* userData);

private:
    const Geos::Api* api_ = nullptr;
    GEOSContextHandle_HS* handle_ = nullptr;
    // On the heap so that its address, given to GEOS as the handler's user data, never moves.
    std::unique_ptr<std::string> lastMessage_;
};

}  // namespace QV::Core
