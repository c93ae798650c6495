#include "server/detail/JsonCommands.hpp"

#include <future>
#include <initializer_list>
#include <optional>

#include <nlohmann/json.hpp>

#include "api/Codes.hpp"
#include "api/Host.hpp"

namespace QV::Host::detail {

namespace {

using nlohmann::json;

// The host info carries no language; the stand-in is the international edition.
constexpr const char* kLanguageCode = "INT";

struct Failure {
    Code code;
    std::string message;
};

std::string failureText(const Failure& f) {
    json out = {{"succeeded", false}, {"error", {{"code", f.code}, {"message", f.message}}}};
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string successText(const json& result) {
    json out = {{"succeeded", true}, {"result", result}};
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string jsonText(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Members outside `allowed` are refused by name, so that a misspelt key is not silently ignored.
std::optional<Failure> refuseUnknown(const json& object, std::initializer_list<std::string_view> allowed,
                                     std::string_view where) {
    for (const auto& item : object.items()) {
        bool known = false;
        for (auto name : allowed) known = known || item.key() == name;
        if (!known)
            return Failure{kErrBadParameter,
                           "unknown member " + jsonText(item.key()) + " in " + std::string(where)};
    }
    return std::nullopt;
}

std::string executeAddOnCommand(Host& host, const json& parameters) {
    constexpr std::string_view where = "the parameters of API.ExecuteAddOnCommand";
    if (auto f = refuseUnknown(parameters, {"addOnCommandId", "addOnCommandParameters"}, where))
        return failureText(*f);
    auto id = parameters.find("addOnCommandId");
    if (id == parameters.end() || !id->is_object())
        return failureText({kErrBadParameter, "\"addOnCommandId\" is missing or not an object"});
    if (auto f = refuseUnknown(*id, {"commandNamespace", "commandName"}, "\"addOnCommandId\""))
        return failureText(*f);
    auto ns = id->find("commandNamespace");
    auto name = id->find("commandName");
    if (ns == id->end() || !ns->is_string())
        return failureText({kErrBadParameter, "\"commandNamespace\" is missing or not a text"});
    if (name == id->end() || !name->is_string())
        return failureText({kErrBadParameter, "\"commandName\" is missing or not a text"});
    std::string input = "{}";
    if (auto p = parameters.find("addOnCommandParameters"); p != parameters.end()) {
        if (!p->is_object())
            return failureText({kErrBadParameter, "\"addOnCommandParameters\" is not an object"});
        input = p->dump(-1, ' ', false, json::error_handler_t::replace);
    }
    const auto& nsText = ns->get_ref<const std::string&>();
    const auto& nameText = name->get_ref<const std::string&>();
    auto answer = host.loop().executeCommand(nsText, nameText, input);
    std::string label = nsText + "." + nameText;
    if (!answer) {
        if (answer.error() == kErrBadName) return failureText({kErrBadName, "unknown add-on command " + label});
        return failureText({answer.error(), "add-on command " + label + " failed: " + codeName(answer.error())});
    }
    // The loop has already checked that the answer is one JSON object: it goes out as written,
    // without a second parse.
    return "{\"result\":{\"addOnCommandResponse\":" + *answer + "},\"succeeded\":true}";
}

std::string answerParsed(Host& host, const json& request) {
    if (!request.is_object()) return failureText({kErrBadParameter, "the request is not a JSON object"});
    if (auto f = refuseUnknown(request, {"command", "parameters"}, "the request")) return failureText(*f);
    auto command = request.find("command");
    if (command == request.end() || !command->is_string())
        return failureText({kErrBadParameter, "the request has no \"command\" text"});
    static const json kNoParameters = json::object();
    const json* parameters = &kNoParameters;
    if (auto p = request.find("parameters"); p != request.end()) {
        if (!p->is_object()) return failureText({kErrBadParameter, "\"parameters\" is not an object"});
        parameters = &*p;
    }
    const auto& name = command->get_ref<const std::string&>();
    if (name == "API.ExecuteAddOnCommand") return executeAddOnCommand(host, *parameters);
    if (name == "API.IsAlive") {
        if (auto f = refuseUnknown(*parameters, {}, "the parameters of API.IsAlive")) return failureText(*f);
        return successText({{"isAlive", true}});
    }
    if (name == "API.GetProductInfo") {
        if (auto f = refuseUnknown(*parameters, {}, "the parameters of API.GetProductInfo"))
            return failureText(*f);
        HostInfo info = host.info();
        return successText(
            {{"version", info.mainVersion}, {"buildNumber", info.buildNumber}, {"languageCode", kLanguageCode}});
    }
    if (name == "API.GetAllElements" || name == "API.GetSelectedElements") {
        if (auto f = refuseUnknown(*parameters, {}, "the parameters of " + name)) return failureText(*f);
        // The model is the main thread's: the request waits while the loop reads it.
        auto read = [&host, all = name == "API.GetAllElements"]() -> Answer<std::vector<Guid>> {
            if (all) return host.elements().list(ElementType::None);
            auto selected = host.selection().get();
            return selected ? std::move(*selected) : std::vector<Guid>{};
        };
        Answer<std::vector<Guid>> guids = std::unexpected(kErrGeneral);
        if (host.test().isMainThread()) {
            guids = read();
        } else {
            auto done = std::make_shared<std::promise<Answer<std::vector<Guid>>>>();
            auto answer = done->get_future();
            host.loop().post([done, read] { done->set_value(read()); });
            guids = answer.get();
        }
        if (!guids) return failureText({guids.error(), "the elements cannot be listed: " + codeName(guids.error())});
        json elements = json::array();
        for (const Guid& g : *guids) elements.push_back({{"elementId", {{"guid", g.text()}}}});
        return successText({{"elements", std::move(elements)}});
    }
    return failureText({kErrBadName, "unknown command " + jsonText(name)});
}

}  // namespace

bool nestsDeeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::string answerJsonCommand(Host& host, std::string_view body) {
    try {
        if (nestsDeeperThan(body, kMaxJsonDepth))
            return failureText({kErrBadParameter, "the request nests deeper than " +
                                                      std::to_string(kMaxJsonDepth) + " levels"});
        json request = json::parse(body.begin(), body.end(), nullptr, false);
        if (request.is_discarded()) return failureText({kErrBadParameter, "the request is not valid JSON"});
        return answerParsed(host, request);
    } catch (const std::exception& e) {
        return failureText({kErrGeneral, std::string("internal error: ") + e.what()});
    } catch (...) {
        return failureText({kErrGeneral, "internal error"});
    }
}

}  // namespace QV::Host::detail
