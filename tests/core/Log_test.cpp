#include "core/Log.hpp"

#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <regex.h>

namespace fs = std::filesystem;
using namespace std::chrono;
using QV::Log::Level;
using QV::Test::ScopedEnv;
using QV::Test::TempDir;

namespace {

// ^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (ERROR|WARN) \S+ .*$ in POSIX form (std::regex trips a
// false maybe-uninitialized warning of g++ 12 in sanitizer builds).
bool isLogLine(const std::string& line) {
    static const regex_t re = [] {
        regex_t r;
        regcomp(&r,
                "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z (ERROR|WARN) [^[:space:]]+ .*$",
                REG_EXTENDED | REG_NOSUB);
        return r;
    }();
    return line.find('\n') == std::string::npos && regexec(&re, line.c_str(), 0, nullptr, 0) == 0;
}

std::vector<std::string> linesOf(const fs::path& p) {
    std::vector<std::string> lines;
    std::istringstream in(QV::Test::readText(p));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Every log path of a test points into its own folder.
struct LogFolder {
    TempDir dir;
    ScopedEnv root{"QV_DATA_ROOT", dir.path().string()};
    fs::path logs() const { return dir.path() / "Quorvia" / "logs"; }
    fs::path log() const { return logs() / "quorvia.log"; }
    fs::path older() const { return logs() / "quorvia.log.1"; }
};

// A log file of the given size whose first bytes say which generation it is.
void makeLogOfSize(const fs::path& p, const std::string& head, std::uintmax_t size) {
    fs::create_directories(p.parent_path());
    QV::Test::writeFile(p, head);
    fs::resize_file(p, size);
}

}  // namespace

TEST(Log, formatLineWritesTimeLevelCategoryAndOneLineMessage) {
    const auto when = sys_days{2025y / 3 / 4} + 9h + 5min + 7s + 42ms + 999us;
    struct Case {
        Level level;
        std::string category, message, expected;
    } cases[] = {
        {Level::Error, "core.sqlite", "disk I/O error", "2025-03-04T09:05:07.042Z ERROR core.sqlite disk I/O error\n"},
        {Level::Warn, "SyncCoordinator::restoreJournalOnOpen", "x", "2025-03-04T09:05:07.042Z WARN SyncCoordinator::restoreJournalOnOpen x\n"},
        {Level::Warn, "", "no category", "2025-03-04T09:05:07.042Z WARN - no category\n"},
        {Level::Error, "c", "", "2025-03-04T09:05:07.042Z ERROR c \n"},
        {Level::Error, "c", "two\r\nwords", "2025-03-04T09:05:07.042Z ERROR c two  words\n"},
        {Level::Error, "c", "\nlead and trail\r", "2025-03-04T09:05:07.042Z ERROR c  lead and trail \n"},
        {Level::Error, "c", "Uzina în București", "2025-03-04T09:05:07.042Z ERROR c Uzina în București\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QV::Log::formatLine(c.level, c.category, c.message, when), c.expected) << c.message;
}

TEST(Log, formatLineTruncatesToTheMillisecondAndPadsEveryField) {
    struct Case {
        system_clock::time_point when;
        std::string stamp;
    } cases[] = {
        {sys_days{1970y / 1 / 1}, "1970-01-01T00:00:00.000Z"},
        {sys_days{1970y / 1 / 1} - 1ms, "1969-12-31T23:59:59.999Z"},
        {sys_days{2024y / 2 / 29} + 23h + 59min + 59s + 999ms + 999us, "2024-02-29T23:59:59.999Z"},
        {sys_days{2031y / 12 / 31} + 1ms, "2031-12-31T00:00:00.001Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QV::Log::formatLine(Level::Warn, "c", "m", c.when), c.stamp + " WARN c m\n");
}

TEST(Log, firstLineCreatesTheLogsFolderAndLinesAreAppended) {
    LogFolder f;
    ASSERT_FALSE(fs::exists(f.logs()));
    QV::Log::error("core.workerpool", "task threw: boom");
    QV::Log::warn("", "line one\r\nline two");
    const auto lines = linesOf(f.log());
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) EXPECT_TRUE(isLogLine(l)) << l;
    EXPECT_FALSE(isLogLine("2025-03-04T09:05:07Z ERROR c m"));  // the matcher does reject
    EXPECT_TRUE(lines[0].ends_with(" ERROR core.workerpool task threw: boom"));
    EXPECT_TRUE(lines[1].ends_with(" WARN - line one  line two"));
    EXPECT_EQ(QV::Test::readText(f.log()).find('\r'), std::string::npos);
}

TEST(Log, rotatesToDotOneAtTheThresholdSize) {
    const std::string line = QV::Log::formatLine(Level::Error, "c", "new line");
    struct Case {
        std::uintmax_t size;
        bool olderExists;  // a previous .1 is already there
        bool rotates;
    } cases[] = {
        {QV::Log::kRotateAtBytes - 1, false, false},
        {QV::Log::kRotateAtBytes, false, true},
        {QV::Log::kRotateAtBytes, true, true},  // the previous generation is replaced
        {QV::Log::kRotateAtBytes + 100, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.olderExists ? " with .1" : ""));
        LogFolder f;
        makeLogOfSize(f.log(), "CURRENT", c.size);
        if (c.olderExists) QV::Test::writeFile(f.older(), "PREVIOUS GENERATION");
        QV::Log::error("c", "new line");
        if (c.rotates) {
            ASSERT_EQ(fs::file_size(f.older()), c.size);
            EXPECT_EQ(QV::Test::readText(f.older()).substr(0, 7), "CURRENT");
            ASSERT_EQ(linesOf(f.log()).size(), 1u);
            EXPECT_TRUE(linesOf(f.log())[0].ends_with(" ERROR c new line"));
        } else {
            EXPECT_FALSE(fs::exists(f.older()));
            EXPECT_EQ(fs::file_size(f.log()), c.size + line.size());
            const std::string text = QV::Test::readText(f.log());
            EXPECT_TRUE(text.ends_with(" ERROR c new line\n"));
        }
    }
}

TEST(Log, failedRotationKeepsTheLargeFileAndAppendsToIt) {
    LogFolder f;
    makeLogOfSize(f.log(), "CURRENT", QV::Log::kRotateAtBytes);
    // A non-empty folder where the older generation goes can be neither deleted nor replaced.
    fs::create_directories(f.older() / "x");
    QV::Log::warn("c", "still written");
    const std::string text = QV::Test::readText(f.log());
    EXPECT_EQ(text.substr(0, 7), "CURRENT");
    EXPECT_TRUE(text.ends_with(" WARN c still written\n"));
    EXPECT_TRUE(fs::is_directory(f.older() / "x"));
}

TEST(Log, aLineThatCannotBeWrittenIsDroppedQuietly) {
    {
        LogFolder f;
        fs::create_directories(f.log());  // the log's name is taken by a folder
        EXPECT_NO_THROW(QV::Log::error("c", "lost"));
        EXPECT_TRUE(fs::is_directory(f.log()));
    }
    {
        TempDir dir;
        QV::Test::writeFile(dir / "file", "not a folder");
        ScopedEnv root("QV_DATA_ROOT", (dir / "file").string());  // the logs folder cannot be made
        EXPECT_NO_THROW(QV::Log::warn("c", "lost"));
        EXPECT_EQ(QV::Test::readText(dir / "file"), "not a folder");
    }
}

TEST(Log, concurrentWritersProduceWholeLines) {
    LogFolder f;
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Long messages make a torn or interleaved write visible.
            const std::string body(1000, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesEach; ++i)
                (i % 2 ? QV::Log::warn : QV::Log::error)("thread" + std::to_string(t), body);
        });
    for (auto& th : threads) th.join();

    const auto lines = linesOf(f.log());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    std::map<int, int> perThread;
    for (const auto& l : lines) {
        ASSERT_TRUE(isLogLine(l)) << l.substr(0, 80);
        const auto cat = l.find(" thread");
        ASSERT_NE(cat, std::string::npos);
        const int t = l[cat + 7] - '0';
        ASSERT_TRUE(l.ends_with(" " + std::string(1000, static_cast<char>('a' + t)))) << l.substr(0, 80);
        ++perThread[t];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perThread[t], kLinesEach);
}
