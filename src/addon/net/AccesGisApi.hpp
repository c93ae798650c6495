#pragma once
// What a window that calls the GIS web service on its own needs: the service's address, the
// signed-in account's bearer token, this computer's machine text and the add-on's identity
// headers. Built anew on every request; an empty record (empty texts, no headers) means no access.
// The token is a secret: holders never log it, show it or put it in an address.

#include <string>
#include <vector>

#include "addon/net/Http.hpp"

namespace QV::AcBridge {

struct AccesGisApi {
    std::string baza;
    std::string token;   // empty when nobody is signed in
    std::string masina;  // "X-QV-Machine"; empty when there is none
    std::vector<Core::Net::HttpHeader> antete;
    friend bool operator==(const AccesGisApi&, const AccesGisApi&) = default;
};

// The signing windows receive the same record.
using AccesSemnare = AccesGisApi;

}  // namespace QV::AcBridge
