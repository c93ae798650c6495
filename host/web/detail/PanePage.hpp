#pragma once
// The page of a browser item as the user interface serves it: where the add-on's page address
// points, the text of that page, and the shim that gives the page its `window.QV`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QV::Host::detail {

// What a page address the add-on loaded stands for.
struct PageSource {
    std::filesystem::path file;  // the file on disk
    std::string name;            // the last path segment as the address wrote it ("index.html")
    std::string query;           // "?surface=attributes", or empty
    std::string fragment;        // "#/home", or empty
};

// "file:///…" (also "file:////…", the form the Windows rule gives for a Linux path); anything else
// (http, another machine's file, an empty address …) is not served.
std::optional<PageSource> parsePageAddress(std::string_view address);

// Percent-decoding of one path segment or query value; nullopt for a broken escape.
std::optional<std::string> percentDecode(std::string_view text);

// Where the page of an item is served: "/<secret>/pane/<ref>/<item>/".
std::string paneBase(std::string_view secret, std::int32_t refId, std::int32_t itemId);

// The served address of the page: the base, the page's file name, its query and fragment.
std::string paneAddress(std::string_view secret, std::int32_t refId, std::int32_t itemId, const PageSource& page);
// The same for a page the add-on gave as text: it has no query or fragment.
std::string paneTextAddress(std::string_view secret, std::int32_t refId, std::int32_t itemId);

// The script element that defines `window.QV`. With the published names it holds exactly one
// function per name; without them (a host that cannot list them) any name reads as a function.
// `token` names the page load; the page sends it back when it polls for scripts, so that it
// learns when the add-on loaded another page.
std::string shimScript(std::string_view base, std::string_view token,
                       const std::optional<std::vector<std::string>>& names);

// Puts `shim` before the page's first <script>, else right after its <head>, else at the start.
std::string injectShim(std::string_view html, std::string_view shim);

}  // namespace QV::Host::detail
