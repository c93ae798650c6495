#pragma once
// Named add-on commands that outside clients (and the add-on's own assistant) call with a JSON
// object and that answer a JSON value; the host speaks its own value type, the handlers speak JSON.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/Error.hpp"

namespace QV::AcBridge {

using JsonCommandHandler = std::function<nlohmann::json(const nlohmann::json&)>;

class ICommandRegistrar {
public:
    virtual ~ICommandRegistrar() = default;
    // The name must be ASCII letters and digits only: the host refuses anything else.
    virtual Core::Status registerJsonCommand(std::string name, JsonCommandHandler handler) = 0;
};

}  // namespace QV::AcBridge
