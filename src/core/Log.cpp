#include "core/Log.hpp"

#include "core/Dosare.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace QV::Log {

namespace fs = std::filesystem;

namespace {

std::mutex& mutexulLogului() {
    static std::mutex m;
    return m;
}

const char* textulNivelului(Level level) { return level == Level::Error ? "ERROR" : "WARN"; }

// Appends with O_APPEND so that each line lands whole at the end even when another process writes
// the same file; the file is not locked, so readers and editors can open it at any time.
bool adaugaLinia(const fs::path& fisier, const std::string& linie) {
    const int fd = ::open(fisier.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = linie.data();
    std::size_t ramas = linie.size();
    bool ok = true;
    while (ramas > 0) {
        const ssize_t n = ::write(fd, p, ramas);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        ramas -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::string formatLine(Level level, std::string_view category, std::string_view message,
                       std::chrono::system_clock::time_point when) {
    // 100-nanosecond ticks since 1970-01-01 UTC, split into whole seconds and milliseconds.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const std::int64_t ticks = std::chrono::floor<Ticks>(when.time_since_epoch()).count();
    std::int64_t secunde = ticks / 10'000'000;
    if (ticks % 10'000'000 < 0) --secunde;  // floor for times before 1970
    const auto ms = static_cast<unsigned>((ticks - secunde * 10'000'000) / 10'000);

    const std::time_t t = static_cast<std::time_t>(secunde);
    std::tm utc{};
    ::gmtime_r(&t, &utc);

    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ",
                  static_cast<unsigned>(utc.tm_year + 1900), static_cast<unsigned>(utc.tm_mon + 1),
                  static_cast<unsigned>(utc.tm_mday), static_cast<unsigned>(utc.tm_hour),
                  static_cast<unsigned>(utc.tm_min), static_cast<unsigned>(utc.tm_sec), ms);

    std::string line;
    line.reserve(40 + category.size() + message.size());
    line += stamp;
    line += ' ';
    line += textulNivelului(level);
    line += ' ';
    if (category.empty())
        line += '-';
    else
        line += category;
    line += ' ';
    for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    return line;
}

void write(Level level, std::string_view category, std::string_view message) {
    try {
        const std::string line = formatLine(level, category, message);

        std::lock_guard<std::mutex> lock(mutexulLogului());
        const fs::path fisier = Dosare::FisierulDeLog();
        std::error_code ec;
        fs::create_directories(fisier.parent_path(), ec);

        const auto marime = fs::file_size(fisier, ec);
        if (!ec && marime >= kRotateAtBytes) {
            fs::path vechi = fisier;
            vechi += ".1";
            fs::remove(vechi, ec);
            fs::rename(fisier, vechi, ec);  // on failure the large file stays and takes the line
        }
        adaugaLinia(fisier, line);  // a line that cannot be written is dropped
    } catch (...) {
        // Logging never fails an operation (not even on allocation failure).
    }
}

void error(std::string_view category, std::string_view message) { write(Level::Error, category, message); }
void warn(std::string_view category, std::string_view message) { write(Level::Warn, category, message); }

}  // namespace QV::Log
