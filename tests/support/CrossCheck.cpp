#include "support/CrossCheck.hpp"

#include <cstdlib>
#include <utility>

#include "support/TestSupport.hpp"

namespace QV::Test {

namespace {

// Only names made of these reach a shell command line.
bool plainName(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == '-' || c == ',' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string debianPackageOf(std::string_view tool) {
    static const std::pair<std::string_view, std::string_view> kPackages[] = {
        {"python3", "python3"},
        {"cbor2", "python3-cbor2"},
        {"shapely", "python3-shapely"},
        {"osgeo", "python3-gdal"},
        {"cs2cs", "proj-bin"},
        {"proj", "proj-bin"},
        {"proj.db", "proj-data"},
        {"sqlite3", "sqlite3"},
        {"ogrinfo", "gdal-bin"},
        {"unzip", "unzip"},
        {"zipinfo", "unzip"},
        {"ogr2ogr", "gdal-bin"},
        {"ezdxf", "python3-ezdxf"},
        {"jq", "jq"},
        {"curl", "curl"},
        {"iconv", "libc-bin"},
        {"getent", "libc-bin"},
        {"file", "file"},
        {"sha256sum", "coreutils"},
        {"base64", "coreutils"},
        {"node", "nodejs"},
        {"openssl", "openssl"},
        {"osslsigncode", "osslsigncode"},
        {"jsonschema", "python3-jsonschema"},
        {"zip", "zip"},
        {"ffprobe", "ffmpeg"},
        {"ffmpeg", "ffmpeg"},
        {"xmllint", "libxml2-utils"},
        {"validate_gpkg.py", "python3-gdal"},
        {"chromium", "chromium"},
        {"the decimal-comma locale ro_RO.UTF-8", "locales"},
    };
    // A Python module is also known by its top-level package ("osgeo.ogr" → "osgeo").
    const std::string_view top = tool.substr(0, tool.find('.'));
    for (const std::string_view key : {tool, top})
        for (const auto& [name, package] : kPackages)
            if (name == key) return std::string(package);
    return {};
}

std::string missingUnless(bool present, std::string_view tool) {
    if (present) return {};
    std::string text(tool);
    if (const std::string package = debianPackageOf(tool); !package.empty()) text += " (Debian package " + package + ")";
    return text;
}

std::string missingProgram(std::string_view program) {
    const bool found =
        plainName(program) && runCommand("command -v '" + std::string(program) + "' >/dev/null 2>&1") == 0;
    return missingUnless(found, program);
}

std::string missingPython(std::string_view modules) {
    const std::string python = systemPython();
    if (python.empty()) return missingUnless(false, "python3");
    if (modules.empty()) return {};
    if (!plainName(modules)) return missingUnless(false, "python3 module " + std::string(modules));
    std::string first;  // the first module that does not import, for the message
    std::string rest(modules);
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find(',', at);
        if (end == std::string::npos) end = rest.size();
        std::string name = rest.substr(at, end - at);
        while (!name.empty() && name.front() == ' ') name.erase(name.begin());
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty() && runCommand(python + " -c 'import " + name + "' >/dev/null 2>&1") != 0) {
            std::string text = "python3 module " + name;
            if (const std::string package = debianPackageOf(name); !package.empty())
                text += " (Debian package " + package + ")";
            return text;
        }
        at = end + 1;
    }
    return {};
}

std::string missingToolMessage(const std::string& missing) {
    return "this cross-check needs " + missing + ", which is missing: run scripts/setup.sh";
}

}  // namespace QV::Test
