#include "addon/AdresaPagina.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <utility>

#include "addon/Gazda.hpp"
#include "api/Host.hpp"
#include "core/Dosare.hpp"

namespace QV::AcBridge {

namespace {

std::mutex gSourceMutex;
AddOnPathSource gSource;

std::optional<std::filesystem::path> defaultAddOnPath() {
    if (Host::Host* gazda = Addon::Gazda())
        if (auto path = gazda->addOnPath(); path && !path->empty()) return path;
    std::filesystem::path own = Dosare::CaleaModulului();
    if (own.empty()) return std::nullopt;
    return own;
}

bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/' || c == ':';
}

// Opening for reading is the test; a folder of that name opens on Linux but is no page, and a
// pipe of that name must not hold the main thread until someone writes to it.
bool opensAsFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return file;
}

}  // namespace

std::string FileUrlFromPath(std::string_view utf8Path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file:///";
    url.reserve(url.size() + utf8Path.size() * 3);
    for (char ch : utf8Path) {
        const auto c = static_cast<unsigned char>(ch == '\\' ? '/' : ch);
        if (keptAsIs(c)) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 0x0F]);
        }
    }
    return url;
}

bool LocateUiIndex(std::filesystem::path& location) {
    AddOnPathSource source;
    {
        std::lock_guard lock(gSourceMutex);
        source = gSource;
    }
    const std::optional<std::filesystem::path> addOn = source ? source() : defaultAddOnPath();
    if (!addOn || addOn->empty()) return false;
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(*addOn, ec);
    if (ec) return false;
    std::filesystem::path page = file.parent_path() / "ui" / "index.html";
    if (!opensAsFile(page)) return false;
    location = std::move(page);
    return true;
}

void SetAddOnPathSource(AddOnPathSource source) {
    std::lock_guard lock(gSourceMutex);
    gSource = std::move(source);
}

}  // namespace QV::AcBridge
