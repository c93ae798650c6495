#pragma once
// The upload source over the add-on's own endpoints ("gisAuthStatus", "getProjectInfo",
// "listRulepacks", through the native endpoint pane) and the host's project and Teamwork state.

#include "acbridge/urcare/ISursaUrcare.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

class SursaUrcareImpl final : public ISursaUrcare {
public:
    explicit SursaUrcareImpl(Host::Host& host) : host_(host) {}

    StareaUrcarii stareaUrcarii() override;
    IdentitateProiect fisierulProiectului() override;
    std::string numeleProiectului() override;
    std::string numeleAutorului() override;
    HartaTexte hartaFisierelor(const nlohmann::json& stareValidare) override;

private:
    Host::Host& host_;
};

}  // namespace QV::AcBridge
