#pragma once
// The composition root of the host side: one object of every host-service implementation, built
// in a fixed order, published in the host-services table and destroyed in reverse order.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "addon/HostServices.hpp"
#include "addon/net/AccesGisApi.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {
class EventLoopExecutor;
}

namespace QV::Addon {

class AcRuntime {
public:
    // Throws when a member cannot be built; the members built before are destroyed again.
    explicit AcRuntime(Host::Host& host);
    ~AcRuntime();
    AcRuntime(const AcRuntime&) = delete;
    AcRuntime& operator=(const AcRuntime&) = delete;

    const AcBridge::HostServices& services() const { return services_; }
    AcBridge::detail::EventLoopExecutor& executor();

    // Any thread: tells the main palette that the sign-in changed ("gisAuthChanged").
    void OnAuthChanged();

    // The GIS service's address (a setting), the current token and machine text, and the identity
    // headers with the host's main version; read anew on every call.
    AcBridge::AccesGisApi accesGisApi();

private:
    struct Membri;
    std::unique_ptr<Membri> m_;
    AcBridge::HostServices services_;
};

// Reads one environment variable; nothing when it is not set.
using CititorMediu = std::function<std::optional<std::string>(std::string_view)>;

// The variable's value when the environment is allowed, a reader is given and the value is set
// and not empty; otherwise the default.
std::string EnvSauImplicit(std::string_view implicit, std::string_view variabila, bool permiteMediul,
                           const CititorMediu& citeste);

// The GIS service's base address: the setting (its built-in default when the settings file has
// none), or "QUORVIA__GISAPI_BASE" when the environment is allowed. Every caller passes false.
std::string GisApiBaseUrl(bool permiteMediul, const CititorMediu& citeste);

// The access record of the runtime now loaded; an empty record when there is none.
AcBridge::AccesGisApi AccesGisApiCurent();

}  // namespace QV::Addon
