#include "acbridge/auth/FisierPrivat.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QV::AcBridge {

namespace {

constexpr const char* kUndeFisierPrivat = "FisierPrivat";

std::string textErrno(int err) { return std::strerror(err); }

}  // namespace

Core::Status CreeazaDosarPrivat(const std::filesystem::path& dosar) {
    if (dosar.empty()) return {};
    std::error_code ec;
    if (std::filesystem::is_directory(dosar, ec)) return {};
    if (const auto parinte = dosar.parent_path(); !parinte.empty() && parinte != dosar) {
        std::filesystem::create_directories(parinte, ec);
        if (ec) {
            return Core::fail(Core::ErrorCode::Io, "dosarul " + parinte.string() + " nu se creează: " + ec.message(),
                              kUndeFisierPrivat);
        }
    }
    if (::mkdir(dosar.c_str(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        return Core::fail(Core::ErrorCode::Io, "dosarul " + dosar.string() + " nu se creează: " + textErrno(err),
                          kUndeFisierPrivat);
    }
    return {};
}

Core::Status ScrieFisierPrivat(const std::filesystem::path& cale, std::string_view continut) {
    if (auto dosar = CreeazaDosarPrivat(cale.parent_path()); !dosar) return dosar;
    const std::filesystem::path temporar = cale.string() + ".nou";
    auto esec = [&](const std::string& ce, int err) {
        ::unlink(temporar.c_str());
        return Core::fail(Core::ErrorCode::Io, cale.string() + " nu se scrie: " + ce + ": " + textErrno(err),
                          kUndeFisierPrivat);
    };
    // A temporary file left by a crash may belong to anyone's attempt: start afresh.
    if (::unlink(temporar.c_str()) != 0 && errno != ENOENT) return esec("unlink", errno);
    const int fd = ::open(temporar.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return esec("open", errno);
    // The umask may only take bits away; make the mode exactly 0600 whatever it is.
    if (::fchmod(fd, 0600) != 0) {
        const int err = errno;
        ::close(fd);
        return esec("fchmod", err);
    }
    std::size_t scris = 0;
    while (scris < continut.size()) {
        const ssize_t n = ::write(fd, continut.data() + scris, continut.size() - scris);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return esec("write", err);
        }
        scris += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return esec("fsync", err);
    }
    if (::close(fd) != 0) return esec("close", errno);
    if (::rename(temporar.c_str(), cale.c_str()) != 0) return esec("rename", errno);
    return {};
}

Core::Result<std::optional<std::string>> CitesteFisierPrivat(const std::filesystem::path& cale) {
    const int fd = ::open(cale.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return std::optional<std::string>();
        return Core::fail(Core::ErrorCode::Io, cale.string() + " nu se citește: " + textErrno(err), kUndeFisierPrivat);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Core::fail(Core::ErrorCode::Io, cale.string() + " nu este un fișier obișnuit", kUndeFisierPrivat);
    }
    std::string continut;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Core::fail(Core::ErrorCode::Io, cale.string() + " nu se citește: " + textErrno(err),
                              kUndeFisierPrivat);
        }
        if (n == 0) break;
        continut.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(continut));
}

}  // namespace QV::AcBridge
