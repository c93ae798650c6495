#include "web/detail/ChooserRoutes.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "api/Host.hpp"
#include "web/detail/PanePage.hpp"

namespace QV::Host::detail {

// Named: the unity build puts this file beside others with helpers of the same names.
namespace choosing {

namespace fs = std::filesystem;
using nlohmann::json;

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }
WebReply text(int status, std::string body) { return WebReply{status, "text/plain; charset=utf-8", std::move(body) + "\n", {}, {}}; }
WebReply jsonReply(const json& value) { return WebReply{200, "application/json", dump(value), {}, {}}; }
WebReply wrongMethod(const char* allowed) {
    WebReply r = text(405, "method not allowed");
    r.allow = allowed;
    return r;
}

bool isFolder(const fs::path& p) {
    std::error_code ec;
    return p.is_absolute() && fs::is_directory(p, ec);
}

fs::path homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h && isFolder(h)) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && isFolder(pw->pw_dir)) return pw->pw_dir;
    return "/";
}

// An absolute path written plainly: "." and ".." resolved by name, no trailing separator.
std::optional<fs::path> absolutePath(std::string_view text) {
    if (text.empty() || text.front() != '/' || text.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path p = fs::path(text).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s);
}

// Text that JSON carries unchanged: names that are not UTF-8 could not be chosen back by name.
bool isUtf8(const std::string& s) {
    try {
        (void)json(s).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

Chooser* find(ShellContext& shell, std::uint64_t id) {
    for (Chooser* c : shell.choosers)
        if (c->id == id) return c;
    return nullptr;
}

// One folder's entries: sub-folders and files (links followed), folders first, each by name.
WebReply listFolder(const ShellContext& shell, std::string_view query) {
    if (shell.choosers.empty()) return text(409, "no chooser is open");
    constexpr std::string_view key = "path=";
    if (!query.starts_with(key) || query.find('&') != std::string_view::npos) return text(400, "expected ?path=ABSOLUTE_PATH");
    auto decoded = percentDecode(query.substr(key.size()));
    if (!decoded) return text(400, "expected ?path=ABSOLUTE_PATH");
    auto folder = absolutePath(*decoded);
    if (!folder) return text(400, "the path must be absolute");
    std::error_code ec;
    if (!fs::is_directory(*folder, ec)) return text(404, "no such folder");
    fs::directory_iterator it(*folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return text(403, "the folder cannot be read");
    struct Entry {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries;
    bool truncated = false;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kindError;
        const fs::file_status st = fs::status(it->path(), kindError);
        if (kindError) continue;  // a link to nothing
        const bool dir = fs::is_directory(st);
        if (!dir && !fs::is_regular_file(st)) continue;
        std::string name = it->path().filename().string();
        if (!isUtf8(name)) continue;
        if (entries.size() == kMaxListedEntries) {
            truncated = true;
            break;
        }
        entries.push_back({std::move(name), dir});
    }
    const auto folded = [](const std::string& s) {
        std::string f(s);
        std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return f;
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        const std::string fa = folded(a.name), fb = folded(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    json list = json::array();
    for (const Entry& e : entries) list.push_back({{"name", e.name}, {"kind", e.folder ? "folder" : "file"}});
    return jsonReply({{"path", folder->string()}, {"entries", std::move(list)}, {"truncated", truncated}});
}

// The user's answer: {"path": ABSOLUTE_PATH} (a folder for the folder chooser, a file for the
// file chooser) or {"cancel": true}. A path that does not fit leaves the chooser open and says why.
WebReply answerChooser(ShellContext& shell, std::string_view id, const std::string& body) {
    std::uint64_t n = 0;
    try {
        std::size_t used = 0;
        n = std::stoull(std::string(id), &used);
        if (used != id.size() || std::to_string(n) != id) return text(404, "not found");
    } catch (const std::exception&) {
        return text(404, "not found");
    }
    json j = json::parse(body, nullptr, false);
    const bool cancel = j.is_object() && j.size() == 1 && j.contains("cancel") && j["cancel"] == true;
    const bool chosen = j.is_object() && j.size() == 1 && j.contains("path") && j["path"].is_string();
    if (!cancel && !chosen) return text(400, "expected {\"path\"} or {\"cancel\":true}");
    Chooser* c = find(shell, n);
    if (!c || c->answered) return text(404, "not found");
    if (cancel) {
        c->answered = true;
        return jsonReply({{"ok", true}});
    }
    const bool wantsFolder = c->request.kind == ChooserRequest::Kind::Folder;
    auto p = absolutePath(j["path"].get<std::string>());
    if (!p) return jsonReply({{"ok", false}, {"message", "Scrie o cale întreagă, de la „/”."}});
    std::error_code ec;
    const fs::file_status st = fs::status(*p, ec);
    if (wantsFolder && !fs::is_directory(st))
        return jsonReply({{"ok", false}, {"message", "Nu există dosarul „" + p->string() + "”."}});
    if (!wantsFolder && !fs::is_regular_file(st)) {
        return jsonReply({{"ok", false},
                          {"message", fs::is_directory(st) ? "„" + p->string() + "” e un dosar: alege un fișier din el."
                                                           : "Nu există fișierul „" + p->string() + "”."}});
    }
    c->answered = true;
    c->path = p->string();
    return jsonReply({{"ok", true}, {"path", *c->path}});
}

}  // namespace choosing

std::optional<std::string> presentChooser(Host& host, ShellContext& shell, const ChooserRequest& request,
                                          const std::function<bool()>& abandoned) {
    const bool folder = request.kind == ChooserRequest::Kind::Folder;
    // On the terminal too: the user may not have the shell open.
    std::cout << "chooser: " << (folder ? "folder" : "file") << (request.title.empty() ? "" : ": " + request.title)
              << " (in the shell)" << std::endl;
    Chooser shown;
    shown.id = shell.nextChooser++;
    shown.request = request;
    shown.start = choosing::isFolder(request.lastFolder) ? request.lastFolder : choosing::homeFolder().string();
    shell.choosers.push_back(&shown);
    while (!shown.answered && !(abandoned && abandoned()) && !(shell.stopRequested && shell.stopRequested())) {
        // Woken by the answer's request; the time bound is for `abandoned` and `stopRequested`,
        // which change without a task.
        if (host.loop().runPending() == 0) host.loop().waitForWork(std::chrono::milliseconds(50));
    }
    shell.choosers.erase(std::find(shell.choosers.begin(), shell.choosers.end(), &shown));
    return shown.path;
}

std::string choosersJson(const ShellContext& shell) {
    nlohmann::json out = nlohmann::json::array();
    for (const Chooser* c : shell.choosers) {
        nlohmann::json filters = nlohmann::json::array();
        for (const FileFilter& f : c->request.filters) {
            nlohmann::json extensions = nlohmann::json::array();
            std::string_view rest = f.extensions;
            while (!rest.empty()) {
                auto semi = rest.find(';');
                std::string_view one = rest.substr(0, semi);
                if (!one.empty()) extensions.push_back(std::string(one));
                if (semi == std::string_view::npos) break;
                rest.remove_prefix(semi + 1);
            }
            filters.push_back({{"description", f.description}, {"extensions", std::move(extensions)}});
        }
        out.push_back({{"id", c->id},
                       {"kind", c->request.kind == ChooserRequest::Kind::Folder ? "folder" : "file"},
                       {"title", c->request.title},
                       {"filters", std::move(filters)},
                       {"start", c->start}});
    }
    return choosing::dump(out);
}

std::optional<WebReply> answerChooserRequest(ShellContext& shell, const WebRequest& request, const std::vector<std::string>& p) {
    if (p.size() != 2 || p[0] != "chooser") return std::nullopt;
    if (p[1] == "list") {
        if (request.method != "GET") return choosing::wrongMethod("GET");
        return choosing::listFolder(shell, request.query);
    }
    if (request.method != "POST") return choosing::wrongMethod("POST");
    return choosing::answerChooser(shell, p[1], request.body);
}

}  // namespace QV::Host::detail
