#pragma once
// Where the regulation-check requests and the user's feedback go, and the GIS service and
// platform addresses: read once when the application is built and handed to the router.

#include <string>
#include <string_view>

#include "addon/AcRuntime.hpp"

namespace QV::Addon {

struct EndpointConfig {
    std::string feedbackAddress;
    std::string feedbackToken;
    std::string tipologie;
    std::string lint;
    std::string schita;
    std::string utrLookup;
    std::string utrArea;
    std::string utrLista;
    std::string gisApiBase;
    std::string connectPage;
    std::string planuriBase;  // the plans service; the GIS service's base by default
    friend bool operator==(const EndpointConfig&, const EndpointConfig&) = default;
};

EndpointConfig EndpointConfigImplicit();

// Each address variable ("QUORVIA__RAC_…_ENDPOINT") replaces its default when it is set and not
// empty. The feedback token is taken whenever its variable is set, also empty.
// The GIS service, plans service and platform addresses never come from the environment: they are settings of
// the settings file ("web"), read here.
EndpointConfig CitesteEndpointurile(const CititorMediu& citeste);

}  // namespace QV::Addon
