// Crash reports: when the game dies of a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL)
// or an uncaught exception, it writes crash-YYYYMMDD-HHMMSS.txt into the data directory with the
// version, the command line, a backtrace and the last lines of the log, then dies as it would
// have; the next start tells where the report is.
//
// The signal handler only writes what was prepared before the crash (no allocation, no locks),
// so everything it needs is kept up front in fixed buffers.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmoro {

// How many of the last log lines a report carries.
inline constexpr int kCrashReportLogLines = 200;

// Keeps the version and the command line for a report and installs the handlers. Call first
// thing in main. Until a folder is set, a report goes to stderr only.
void installCrashHandlers(int argc, const char* const* argv);
// Reports are written into this folder from now on.
void setCrashReportDir(const std::filesystem::path& dir);
// Keeps a log line for the report (the log's line listener).
void keepLogLineForCrashReport(std::string_view line);

// The report a crashed run left in dir that no start has told of yet; once told, it is not
// told again.
std::optional<std::filesystem::path> takeUntoldCrashReport(const std::filesystem::path& dir);

// The ways the game can crash on purpose, for testing the reports.
inline constexpr std::string_view kCrashKinds[] = {"segv", "abort", "fpe", "exception"};
// Crashes the program the way named (one of kCrashKinds).
[[noreturn]] void crashOnPurpose(std::string_view kind);

}  // namespace velmoro
