#pragma once
// What the upload service asks of the open project: whether this computer is signed in, the
// plan's type and locality, where the project lives, its name, and the regulation sentences of
// each element as the last validation found them. Main thread only.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QV::AcBridge {

struct StareaUrcarii {
    bool conectat = false;   // "signedIn" of the account
    std::string tipPlan;     // the pinned rule pack's "planType"; empty when none is pinned
    std::string siruta;      // the plan's SIRUTA code; empty when unknown
    std::string localitate;  // the plan's administrative unit by name
    friend bool operator==(const StareaUrcarii&, const StareaUrcarii&) = default;
};

// Where this copy of the project lives.
struct IdentitateProiect {
    bool faraTitlu = true;
    bool teamwork = false;
    std::string cale;          // the project file, UTF-8; empty while untitled
    std::string numeTeamwork;  // the shared project's name on the Teamwork server
    friend bool operator==(const IdentitateProiect&, const IdentitateProiect&) = default;
};

// Element id → the texts the validation attached to it.
using HartaTexte = std::map<std::string, std::vector<std::string>>;

class ISursaUrcare {
public:
    virtual ~ISursaUrcare() = default;
    virtual StareaUrcarii stareaUrcarii() = 0;
    virtual IdentitateProiect fisierulProiectului() = 0;
    // The open project's name; empty when there is none.
    virtual std::string numeleProiectului() = 0;
    // The user name of whoever uploads: the Teamwork user's name in a Teamwork project, the host's
    // user name otherwise; empty when neither can be told.
    virtual std::string numeleAutorului() = 0;
    // From the validation status JSON: every element named by a row of "randuri", with the
    // messages of those rows in row order.
    virtual HartaTexte hartaFisierelor(const nlohmann::json& stareValidare) = 0;
};

}  // namespace QV::AcBridge
