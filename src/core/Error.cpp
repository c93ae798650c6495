#include "core/Error.hpp"

#include <nlohmann/json.hpp>

namespace QV::Core {

std::string describe(const Error& e) {
    std::string out;
    if (!e.where.empty()) {
        out += e.where;
        out += ": ";
    }
    out += e.message;
    if (e.nativeCode) {
        out += " (native ";
        out += std::to_string(*e.nativeCode);
        out += ')';
    }
    if (!e.subiect.empty()) {
        out += " [";
        out += e.subiect;
        out += ']';
    }
    return out;
}

std::string errorReplyJson(const Error& e, std::string_view replyCode) {
    nlohmann::json j;
    j["code"] = std::string(replyCode);
    j["message"] = e.message;
    if (!e.where.empty()) j["where"] = e.where;
    if (e.nativeCode) j["nativeCode"] = *e.nativeCode;
    if (!e.subiect.empty()) j["subiect"] = e.subiect;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace QV::Core
