#pragma once
// A registrar that forwards every command to the host's registrar and keeps a copy of the
// handlers of chosen names, so that the assistant can later run them as part of an approved
// batch. It lives only while the commands are registered; the copies outlive it.

#include <map>
#include <set>
#include <string>

#include "acbridge/common/CommandRegistrar.hpp"

namespace QV::Addon::Svc {

class RegistrarCuCopie final : public AcBridge::ICommandRegistrar {
public:
    using TabelComenzi = std::map<std::string, AcBridge::JsonCommandHandler>;

    // `inner` must outlive this object.
    RegistrarCuCopie(AcBridge::ICommandRegistrar& inner, std::set<std::string> pastrate);

    // A kept name keeps its copy even when the wrapped registrar refuses it; a second
    // registration of a name replaces the copy.
    Core::Status registerJsonCommand(std::string name, AcBridge::JsonCommandHandler handler) override;

    TabelComenzi takeCopies() const;

private:
    AcBridge::ICommandRegistrar& inner_;
    std::set<std::string> pastrate_;
    TabelComenzi copii_;
};

}  // namespace QV::Addon::Svc
