#pragma once
// Where the web application lives and how its file becomes an address for the browser control.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QV::AcBridge {

// The Windows rule kept as it is: backslashes become slashes, every byte outside ASCII letters,
// digits and "-._~/:" is written as %XX (upper case), and "file:///" goes in front. A Linux path
// therefore gives "file:////…", which Chromium reads as "file:///…".
std::string FileUrlFromPath(std::string_view utf8Path);

// "<add-on folder>/ui/index.html" when that file opens for reading; false (and `location`
// untouched) when the add-on's own file is unknown or the page is missing.
bool LocateUiIndex(std::filesystem::path& location);

// Where the add-on's own file is. By default: the host's answer when it knows it, else the file
// this code was loaded from. Tests put the add-on in a folder of their own; an empty function
// restores the default.
using AddOnPathSource = std::function<std::optional<std::filesystem::path>()>;
void SetAddOnPathSource(AddOnPathSource source);

}  // namespace QV::AcBridge
