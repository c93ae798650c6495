#pragma once
// How the add-on opens an address in the user's browser. The real one runs xdg-open directly with
// an argument vector (never through a shell); tests put a recorder in its place.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "acbridge/common/PornesteProgram.hpp"
#include "core/Error.hpp"

namespace QV::AcBridge {

class IDeschizatorBrowser {
public:
    virtual ~IDeschizatorBrowser() = default;
    // Why no browser can be opened here; empty when one can.
    virtual std::string unavailableReason() = 0;
    // Only http and https addresses are opened.
    virtual Core::Status deschide(const std::string& adresa) = 0;
};

class XdgOpen final : public IDeschizatorBrowser {
public:
    // Looks for xdg-open in the absolute folders of PATH.
    XdgOpen();
    // A given program (tests, or a system that keeps it elsewhere).
    explicit XdgOpen(std::filesystem::path program);
    ~XdgOpen() override;

    std::string unavailableReason() override;
    Core::Status deschide(const std::string& adresa) override;

private:
    void culegeCopiii();

    std::filesystem::path program_;
    std::vector<pid_t> copii_;
};

}  // namespace QV::AcBridge
