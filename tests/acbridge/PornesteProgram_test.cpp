// The shared start of helper programs: the child keeps none of the host's descriptors from 3 up,
// gets its arguments untouched by any shell, and its standard streams go to /dev/null on request.

#include "acbridge/common/PornesteProgram.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.hpp"

namespace QV::AcBridge::TestPornire {
namespace {

// A descriptor of the host without close-on-exec, as a socket or project file opened by a library
// that does not set it would be.
class DescriptorMostenit {
public:
    DescriptorMostenit() : fd_(::open("/dev/null", O_RDONLY)) { EXPECT_GE(fd_, 3); }
    ~DescriptorMostenit() { ::close(fd_); }
    DescriptorMostenit(const DescriptorMostenit&) = delete;
    DescriptorMostenit& operator=(const DescriptorMostenit&) = delete;
    int numar() const { return fd_; }

private:
    int fd_;
};

int asteapta(pid_t pid) {
    int stare = 0;
    EXPECT_EQ(pid, ::waitpid(pid, &stare, 0));
    return WIFEXITED(stare) ? WEXITSTATUS(stare) : -1;
}

TEST(PornesteProgram, theChildInheritsNoDescriptorAboveTheStandardOnes) {
    QV::Test::TempDir dir;
    const DescriptorMostenit mostenit;
    const auto raport = dir / "raport";
    // The shell reports on its own descriptors: the inherited one, and where standard input and
    // error lead.
    const std::string fd = std::to_string(mostenit.numar());
    const std::string script = "{ if [ -e /proc/$$/fd/" + fd + " ]; then echo deschis; else echo inchis; fi; "
                               "readlink /proc/$$/fd/0; readlink /proc/$$/fd/2; } > \"$1\"";
    // Without the option the child shares the test's own standard streams, wherever they lead.
    const auto alNostru = [](int n) {
        return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(n)).string();
    };
    const struct {
        bool laNull;
        std::string standard;
    } cazuri[] = {
        {true, "/dev/null\n/dev/null\n"},
        {false, alNostru(0) + "\n" + alNostru(2) + "\n"},
    };
    for (const auto& c : cazuri) {
        SCOPED_TRACE(c.laNull);
        std::filesystem::remove(raport);
        auto pid = PornesteProgram("/bin/sh", {"-c", script, "sh", raport.string()}, {.intrariIesiriLaNull = c.laNull});
        ASSERT_TRUE(pid.has_value()) << pid.error().message;
        EXPECT_EQ(0, asteapta(*pid));
        EXPECT_EQ("inchis\n" + c.standard, QV::Test::readText(raport));
    }
}

TEST(PornesteProgram, argumentsArriveUnchangedAndAMissingProgramIsAnError) {
    QV::Test::TempDir dir;
    const auto jurnal = dir / "argumente";
    const std::string ciudat = "https://x.test/a b;c'$(touch " + (dir / "nu").string() + ")`id`";
    auto pid = PornesteProgram("/bin/sh", {"-c", "printf '%s|' \"$#\" \"$@\" > \"$0\"", jurnal.string(), ciudat, "-n"});
    ASSERT_TRUE(pid.has_value());
    EXPECT_EQ(0, asteapta(*pid));
    EXPECT_EQ("2|" + ciudat + "|-n|", QV::Test::readText(jurnal));
    EXPECT_FALSE(std::filesystem::exists(dir / "nu"));

    const auto lipsa = PornesteProgram(dir / "nu-exista", {});
    ASSERT_FALSE(lipsa.has_value());
    EXPECT_FALSE(lipsa.error().message.empty());
}

TEST(PornesteProgram, pathSearchSkipsRelativeEntries) {
    QV::Test::TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    QV::Test::writeFile(dir / "bin" / "unealta-qv", "#!/bin/sh\n");
    std::filesystem::permissions(dir / "bin" / "unealta-qv", std::filesystem::perms::owner_all);
    const QV::Test::ScopedEnv path{"PATH", "bin::" + (dir / "bin").string()};
    EXPECT_EQ(dir / "bin" / "unealta-qv", CautaInPath("unealta-qv"));
    const QV::Test::ScopedEnv doarRelativ{"PATH", "bin:."};
    EXPECT_EQ(std::filesystem::path(), CautaInPath("unealta-qv"));
}

}  // namespace
}  // namespace QV::AcBridge::TestPornire
