#include "web/detail/PanePage.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

namespace QV::Host::detail {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from = 0) {
    for (std::size_t i = from; i + what.size() <= text.size(); ++i)
        if (startsWithNoCase(text.substr(i), what)) return i;
    return std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text placed inside a <script> element must not close it.
std::string scriptSafe(std::string text) {
    for (std::size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3) text.replace(at, 2, "<\\/");
    return text;
}

std::string jsonText(const nlohmann::json& value) {
    return scriptSafe(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

std::optional<PageSource> parsePageAddress(std::string_view address) {
    PageSource page;
    if (startsWithNoCase(address, "file://")) {
        std::string_view rest = address.substr(7);
        if (auto hash = rest.find('#'); hash != std::string_view::npos) {
            page.fragment = std::string(rest.substr(hash));
            rest = rest.substr(0, hash);
        }
        if (auto query = rest.find('?'); query != std::string_view::npos) {
            page.query = std::string(rest.substr(query));
            rest = rest.substr(0, query);
        }
        // Only a local file: "file:///path" (no host part), and "file:////path" as well.
        if (rest.empty() || rest.front() != '/') return std::nullopt;
        while (rest.size() > 1 && rest[1] == '/') rest.remove_prefix(1);
        auto slash = rest.rfind('/');
        page.name = std::string(rest.substr(slash + 1));
        auto path = percentDecode(rest);
        if (!path || page.name.empty() || path->find('\0') != std::string::npos) return std::nullopt;
        page.file = std::filesystem::path(*path).lexically_normal();
        return page;
    }
    return std::nullopt;
}

std::string paneBase(std::string_view secret, std::int32_t refId, std::int32_t itemId) {
    return "/" + std::string(secret) + "/pane/" + std::to_string(refId) + "/" + std::to_string(itemId) + "/";
}

std::string paneAddress(std::string_view secret, std::int32_t refId, std::int32_t itemId, const PageSource& page) {
    return paneBase(secret, refId, itemId) + page.name + page.query + page.fragment;
}

std::string paneTextAddress(std::string_view secret, std::int32_t refId, std::int32_t itemId) {
    return paneBase(secret, refId, itemId) + "index.html";
}

std::string shimScript(std::string_view base, std::string_view token,
                       const std::optional<std::vector<std::string>>& names) {
    nlohmann::json list = nullptr;
    if (names) list = *names;
    std::string s = "<script>(function(){\"use strict\";\n";
    s += "var base=" + jsonText(std::string(base)) + ",token=" + jsonText(std::string(token)) +
         ",names=" + jsonText(list) + ";\n";
    // A synchronous request: the page's call returns the reply text, as the host's browser does.
    s += R"JS(function call(name,arg){var x=new XMLHttpRequest();x.open("POST",base+"call/"+encodeURIComponent(name),false);
x.setRequestHeader("Content-Type","text/plain;charset=UTF-8");x.send(typeof arg==="string"?arg:"");return x.responseText;}
var qv={};
if(names){names.forEach(function(n){qv[n]=function(a){return call(n,a);};});}
else{qv=new Proxy(qv,{get:function(t,k,r){if(k in t||typeof k!=="string"||k==="emit"||k==="then"||k==="toJSON")return Reflect.get(t,k,r);
return function(a){return call(k,a);};}});}
window.QV=qv;
)JS";
    // The same call without blocking the page, for a call that waits for the user in a window of
    // the host (a chooser): the shell around a page that waits in a synchronous request is blocked
    // with it and could never show that window. Resolves with the reply text.
    s += R"JS(window.QVAsync=function(name,arg){return fetch(base+"call/"+encodeURIComponent(name),{method:"POST",cache:"no-store",
headers:{"Content-Type":"text/plain;charset=UTF-8"},body:typeof arg==="string"?arg:""}).then(function(r){return r.text();});};
var next=0;
function run(s){try{(0,eval)(s);}catch(e){console.error(e);}}
function poll(){fetch(base+"scripts?from="+next+"&page="+token,{cache:"no-store"}).then(function(r){if(!r.ok)throw new Error(String(r.status));return r.json();})
.then(function(d){if(d.reload){var same=d.reload.split("#")[0]===location.pathname+location.search;location.replace(d.reload);if(same)location.reload();return;}
for(var i=0;i<d.scripts.length;i++)run(d.scripts[i]);next=d.next;setTimeout(poll,150);})
.catch(function(){setTimeout(poll,1000);});}
if(document.readyState==="complete")poll();else window.addEventListener("load",poll);
})();</script>
)JS";
    return s;
}

std::string injectShim(std::string_view html, std::string_view shim) {
    std::size_t at = findNoCase(html, "<script");
    if (at == std::string_view::npos) {
        for (std::size_t from = 0; (from = findNoCase(html, "<head", from)) != std::string_view::npos; ++from) {
            std::size_t after = from + 5;
            if (after < html.size() && (html[after] == '>' || std::isspace(static_cast<unsigned char>(html[after])))) {
                auto close = html.find('>', after);
                if (close != std::string_view::npos) at = close + 1;
                break;
            }
        }
    }
    if (at == std::string_view::npos) at = 0;
    std::string out;
    out.reserve(html.size() + shim.size());
    out.append(html.substr(0, at));
    out.append(shim);
    out.append(html.substr(at));
    return out;
}

}  // namespace QV::Host::detail
