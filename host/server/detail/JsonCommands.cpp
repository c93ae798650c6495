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

JsonCommandPlan now(std::string answer) { return {JsonCommandPlan::Where::Now, std::move(answer), {}}; }

// `run` on the thread the plan names, turned into the answer's body whatever it throws.
JsonCommandPlan later(JsonCommandPlan::Where where, std::function<std::string()> run) {
    return {where, {}, [run = std::move(run)]() -> std::string {
                try {
                    return run();
                } catch (const std::exception& e) {
                    return failureText({kErrGeneral, std::string("internal error: ") + e.what()});
                } catch (...) {
                    return failureText({kErrGeneral, "internal error"});
                }
            }};
}

JsonCommandPlan executeAddOnCommand(Host& host, const json& parameters) {
    constexpr std::string_view where = "the parameters of API.ExecuteAddOnCommand";
    if (auto f = refuseUnknown(parameters, {"addOnCommandId", "addOnCommandParameters"}, where))
        return now(failureText(*f));
    auto id = parameters.find("addOnCommandId");
    if (id == parameters.end() || !id->is_object())
        return now(failureText({kErrBadParameter, "\"addOnCommandId\" is missing or not an object"}));
    if (auto f = refuseUnknown(*id, {"commandNamespace", "commandName"}, "\"addOnCommandId\""))
        return now(failureText(*f));
    auto ns = id->find("commandNamespace");
    auto name = id->find("commandName");
    if (ns == id->end() || !ns->is_string())
        return now(failureText({kErrBadParameter, "\"commandNamespace\" is missing or not a text"}));
    if (name == id->end() || !name->is_string())
        return now(failureText({kErrBadParameter, "\"commandName\" is missing or not a text"}));
    std::string input = "{}";
    if (auto p = parameters.find("addOnCommandParameters"); p != parameters.end()) {
        if (!p->is_object())
            return now(failureText({kErrBadParameter, "\"addOnCommandParameters\" is not an object"}));
        input = p->dump(-1, ' ', false, json::error_handler_t::replace);
    }
    std::string nsText = ns->get_ref<const std::string&>();
    std::string nameText = name->get_ref<const std::string&>();
    std::string label = nsText + "." + nameText;
    const auto policy = host.loop().commandPolicy(nsText, nameText);
    if (!policy) return now(failureText({kErrBadName, "unknown add-on command " + label}));
    // Run where the command's policy says; the loop looks the command up again (it may have been
    // dropped meanwhile) and runs a main-thread one in place when called there.
    auto run = [&host, nsText = std::move(nsText), nameText = std::move(nameText), input = std::move(input),
                label = std::move(label)]() -> std::string {
        auto answer = host.loop().executeCommand(nsText, nameText, input);
        if (!answer) {
            if (answer.error() == kErrBadName) return failureText({kErrBadName, "unknown add-on command " + label});
            return failureText({answer.error(), "add-on command " + label + " failed: " + codeName(answer.error())});
        }
        // The loop has already checked that the answer is one JSON object: it goes out as
        // written, without a second parse.
        return "{\"result\":{\"addOnCommandResponse\":" + *answer + "},\"succeeded\":true}";
    };
    return later(*policy == CommandPolicy::MainThread ? JsonCommandPlan::Where::MainThread
                                                      : JsonCommandPlan::Where::CallingThread,
                 std::move(run));
}

JsonCommandPlan planParsed(Host& host, const json& request) {
    if (!request.is_object()) return now(failureText({kErrBadParameter, "the request is not a JSON object"}));
    if (auto f = refuseUnknown(request, {"command", "parameters"}, "the request")) return now(failureText(*f));
    auto command = request.find("command");
    if (command == request.end() || !command->is_string())
        return now(failureText({kErrBadParameter, "the request has no \"command\" text"}));
    static const json kNoParameters = json::object();
    const json* parameters = &kNoParameters;
    if (auto p = request.find("parameters"); p != request.end()) {
        if (!p->is_object()) return now(failureText({kErrBadParameter, "\"parameters\" is not an object"}));
        parameters = &*p;
    }
    const auto& name = command->get_ref<const std::string&>();
    if (name == "API.ExecuteAddOnCommand") return executeAddOnCommand(host, *parameters);
    if (name == "API.IsAlive") {
        if (auto f = refuseUnknown(*parameters, {}, "the parameters of API.IsAlive")) return now(failureText(*f));
        return now(successText({{"isAlive", true}}));
    }
    if (name == "API.GetProductInfo") {
        if (auto f = refuseUnknown(*parameters, {}, "the parameters of API.GetProductInfo"))
            return now(failureText(*f));
        HostInfo info = host.info();
        return now(successText(
            {{"version", info.mainVersion}, {"buildNumber", info.buildNumber}, {"languageCode", kLanguageCode}}));
    }
    if (name == "API.GetAllElements" || name == "API.GetSelectedElements") {
        if (auto f = refuseUnknown(*parameters, {}, "the parameters of " + name)) return now(failureText(*f));
        // The model is the main thread's: the loop reads it.
        return later(JsonCommandPlan::Where::MainThread, [&host, all = name == "API.GetAllElements"]() -> std::string {
            Answer<std::vector<Guid>> guids = std::unexpected(kErrGeneral);
            if (all) {
                guids = host.elements().list(ElementType::None);
            } else {
                auto selected = host.selection().get();
                guids = selected ? std::move(*selected) : std::vector<Guid>{};
            }
            if (!guids)
                return failureText({guids.error(), "the elements cannot be listed: " + codeName(guids.error())});
            json elements = json::array();
            for (const Guid& g : *guids) elements.push_back({{"elementId", {{"guid", g.text()}}}});
            return successText({{"elements", std::move(elements)}});
        });
    }
    return now(failureText({kErrBadName, "unknown command " + jsonText(name)}));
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

JsonCommandPlan planJsonCommand(Host& host, std::string_view body) {
    try {
        if (nestsDeeperThan(body, kMaxJsonDepth))
            return now(failureText({kErrBadParameter, "the request nests deeper than " +
                                                          std::to_string(kMaxJsonDepth) + " levels"}));
        json request = json::parse(body.begin(), body.end(), nullptr, false);
        if (request.is_discarded()) return now(failureText({kErrBadParameter, "the request is not valid JSON"}));
        return planParsed(host, request);
    } catch (const std::exception& e) {
        return now(failureText({kErrGeneral, std::string("internal error: ") + e.what()}));
    } catch (...) {
        return now(failureText({kErrGeneral, "internal error"}));
    }
}

std::string answerJsonCommand(Host& host, std::string_view body) {
    JsonCommandPlan plan = planJsonCommand(host, body);
    if (plan.where == JsonCommandPlan::Where::Now) return std::move(plan.answer);
    if (plan.where == JsonCommandPlan::Where::CallingThread || host.test().isMainThread()) return plan.run();
    auto done = std::make_shared<std::promise<std::string>>();
    auto answer = done->get_future();
    host.loop().post([done, run = std::move(plan.run)] { done->set_value(run()); });
    return answer.get();
}

}  // namespace QV::Host::detail
