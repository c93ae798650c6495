#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "acbridge/common/CommandRegistrar.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge::detail {

// Answers whether a command name belongs to one of the assistant's own read or change tools.
using ModelCommandPredicate = std::function<bool(std::string_view)>;

// Registers each command with the host under the "Quorvia" namespace, run on the main thread.
class CommandRegistrarImpl final : public ICommandRegistrar {
public:
    CommandRegistrarImpl(Host::Host& host, ModelCommandPredicate comandaPeModel)
        : host_(host), comandaPeModel_(std::move(comandaPeModel)) {}

    Core::Status registerJsonCommand(std::string name, JsonCommandHandler handler) override;

private:
    Host::Host& host_;
    ModelCommandPredicate comandaPeModel_;
};

}  // namespace QV::AcBridge::detail
