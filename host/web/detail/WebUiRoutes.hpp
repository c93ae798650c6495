#pragma once
// What the user interface answers, once the server has checked the request's host, origin and
// secret. Runs on the host's main thread: it reads and drives the stand-in's windows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace QV::Host {
class Host;
class Windows;
}  // namespace QV::Host

namespace QV::Host::detail {

struct WebRequest {
    std::string method;  // "GET", "POST" …
    std::string path;    // after "/<secret>": "/", "/state", "/pane/<ref>/<item>/index.html",
                         // "/canvas/<ref>/<item>.png" …
    std::string query;   // after '?', without it
    std::string body;
};

struct WebReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::string allow;  // for 405
};

// Files larger than this are not served as pages.
inline constexpr std::uintmax_t kMaxPageBytes = 32u * 1024u * 1024u;

WebReply answerWebRequest(Host& host, std::string_view secret, const WebRequest& request);

inline constexpr const char* kPageObjectName = "QV";

// The names of the functions published on the page object "QV" of a browser item, ascending;
// none published (no page object yet) is an empty list.
std::vector<std::string> publishedNames(const Windows& windows, std::int32_t refId, std::int32_t itemId);

// The shell page (menus, windows and their pages).
std::string_view shellPage();

}  // namespace QV::Host::detail
