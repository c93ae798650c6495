#include "ProjectLock.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace QV::Host {

std::filesystem::path ProjectLock::lockFileOf(const std::filesystem::path& project) {
    return std::filesystem::path(std::filesystem::absolute(project).string() + ".lock");
}

std::expected<ProjectLock, std::string> ProjectLock::take(const std::filesystem::path& project) {
    const std::filesystem::path file = lockFileOf(project);
    int fd = -1;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::unexpected("cannot make the lock file '" + file.string() + "': " + std::strerror(errno));
    int r = 0;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::unexpected("the project '" + std::filesystem::absolute(project).string() +
                                   "' is already open in another quorvia-host");
        return std::unexpected("cannot lock '" + file.string() + "': " + std::strerror(error));
    }
    return ProjectLock(fd);
}

ProjectLock::ProjectLock(ProjectLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ProjectLock::~ProjectLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace QV::Host
