#pragma once
// One running host per project file: an advisory lock (flock) on "<project>.lock" beside it, held
// while this object lives. The system drops it when the process ends, however it ends, so a
// crashed host leaves nothing that stops the next one. The lock file is not removed on exit:
// removing it would race with a host that just opened it.
//
// The lock is on a file of its own because the host saves by writing a new file and renaming it
// over the project: a lock on the project file itself would stay with the replaced copy.

#include <expected>
#include <filesystem>
#include <string>

namespace QV::Host {

class ProjectLock {
public:
    // Takes the lock for `project` without waiting. The error says why it could not: another
    // host holds it, or the lock file cannot be made.
    static std::expected<ProjectLock, std::string> take(const std::filesystem::path& project);

    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    ~ProjectLock();

    static std::filesystem::path lockFileOf(const std::filesystem::path& project);

private:
    explicit ProjectLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace QV::Host
