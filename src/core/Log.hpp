#pragma once
// The per-user failure log: "<UTC time with ms> <ERROR|WARN> <category> <message>\n" appended to
// the data root's logs/quorvia.log, with one older generation kept as quorvia.log.1.
// Any thread may log; nothing here ever reports a failure to its caller.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace QV::Log {

enum class Level { Error, Warn };

// Size at which the file is moved aside to "<log>.1" before the next line is appended.
inline constexpr std::uintmax_t kRotateAtBytes = 5'242'880;

// The whole line, line feed included: an empty category becomes "-", and every CR and LF of the
// message becomes one blank so that a line is always one record.
std::string formatLine(Level level, std::string_view category, std::string_view message,
                       std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// Formats the line (clock read before the lock), then appends it under the process-wide lock.
void write(Level level, std::string_view category, std::string_view message);

void error(std::string_view category, std::string_view message);
void warn(std::string_view category, std::string_view message);

}  // namespace QV::Log
