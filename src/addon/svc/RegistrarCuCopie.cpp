#include "addon/svc/RegistrarCuCopie.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace QV::Addon::Svc {

RegistrarCuCopie::RegistrarCuCopie(AcBridge::ICommandRegistrar& inner, std::set<std::string> pastrate)
    : inner_(inner), pastrate_(std::move(pastrate)) {}

Core::Status RegistrarCuCopie::registerJsonCommand(std::string name, AcBridge::JsonCommandHandler handler) {
    if (pastrate_.contains(name)) copii_[name] = handler;
    return inner_.registerJsonCommand(std::move(name), std::move(handler));
}

RegistrarCuCopie::TabelComenzi RegistrarCuCopie::takeCopies() const { return copii_; }

}  // namespace QV::Addon::Svc
