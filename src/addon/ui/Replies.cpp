#include "addon/ui/Replies.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace QV::Addon::Ui {

nlohmann::json okReply(nlohmann::json data) {
    nlohmann::json reply = nlohmann::json::object();
    reply["ok"] = true;
    reply["data"] = std::move(data);
    return reply;
}

nlohmann::json errorReply(std::string_view code, std::string_view message) {
    nlohmann::json error = nlohmann::json::object();
    error["code"] = code;
    error["message"] = message;
    nlohmann::json reply = nlohmann::json::object();
    reply["ok"] = false;
    reply["error"] = std::move(error);
    return reply;
}

}  // namespace QV::Addon::Ui
