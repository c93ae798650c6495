// A request body of the host's JSON command interface, handled the way the server handles it once
// HTTP is done: answerJsonCommand on a host with no add-on loaded. Every answer is JSON.
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "api/Host.hpp"
#include "server/detail/JsonCommands.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QV::Host::Host host;
    const std::string answer =
        QV::Host::detail::answerJsonCommand(host, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!nlohmann::json::accept(answer)) std::abort();
    return 0;
}
