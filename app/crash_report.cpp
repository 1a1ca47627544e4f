// Writing crash reports from the fatal-signal handlers and the terminate handler.
#include "app/crash_report.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#else
// A browser has no unwinder to ask: its reports go without the backtrace.
namespace {
int backtrace(void** /*frames*/, int /*size*/) { return 0; }
void backtrace_symbols_fd(void* const* /*frames*/, int /*count*/, int /*fd*/) {}
}  // namespace
#endif
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#ifndef VELMORO_VERSION
#error "VELMORO_VERSION must be defined"
#endif

namespace velmoro {
namespace {

constexpr std::size_t kLineBytes = 400;  // a longer log line is cut short in the report
constexpr int kMaxFrames = 64;
// Holds the file name of the newest report that no start has told of yet.
constexpr char kUntoldFile[] = "crash-report-untold";

// Text built in a fixed buffer, without allocating: safe in a signal handler.
template <std::size_t N>
class FixedText {
  public:
    void add(std::string_view text) {
        const std::size_t n = std::min(text.size(), N - 1 - size_);
        std::memcpy(data_ + size_, text.data(), n);
        size_ += n;
        data_[size_] = '\0';
    }
    // A whole number with at least `digits` digits (zeros in front).
    void add(std::int64_t value, int digits) {
        char digitsText[24];
        const auto end = std::to_chars(digitsText, digitsText + sizeof digitsText, value).ptr;
        for (auto n = end - digitsText; n < digits; ++n) add("0");
        add(std::string_view(digitsText, static_cast<std::size_t>(end - digitsText)));
    }
    void clear() {
        size_ = 0;
        data_[0] = '\0';
    }
    const char* c_str() const { return data_; }
    std::string_view view() const { return {data_, size_}; }
    bool empty() const { return size_ == 0; }

  private:
    char data_[N] = {};
    std::size_t size_ = 0;
};

// The last log lines, a ring written by the game's thread and read by a handler.
struct LogTail {
    char lines[kCrashReportLogLines][kLineBytes] = {};
    std::size_t lengths[kCrashReportLogLines] = {};
    std::atomic<std::uint64_t> count{0};  // lines kept so far; the next goes at count % size
};

// Everything a handler needs, prepared before any crash.
struct CrashState {
    FixedText<4096> commandLine;
    FixedText<4096> executable;
    FixedText<4096> dir;  // empty: no folder yet
    FixedText<1024> reason;
    LogTail tail;
    std::atomic<bool> isReporting{false};
};

CrashState crashState;
// A stack overflow's handler cannot run on the stack that overflowed (a page's wasm has no
// second stack to give it, nor a stack overflow that reaches a handler).
[[maybe_unused]] alignas(16) char alternateStack[64 * 1024];
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};

void put(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGABRT: return "SIGABRT (aborted)";
        case SIGFPE: return "SIGFPE (arithmetic error)";
        case SIGBUS: return "SIGBUS (bad memory access)";
        case SIGILL: return "SIGILL (illegal instruction)";
        default: return "a fatal signal";
    }
}

struct UtcTime {
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

UtcTime utcNow() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto today = floor<days>(now);
    const year_month_day date{today};
    const hh_mm_ss time{now - today};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count(),
            time.seconds().count()};
}

// The time as digits with these separators: "20261225-221805" for a file name, "2026-12-25
// 22:18:05" for people.
template <std::size_t N>
void addTime(FixedText<N>& text, const UtcTime& t, std::string_view dateMark, std::string_view between,
             std::string_view timeMark) {
    text.add(t.year, 4);
    text.add(dateMark);
    text.add(t.month, 2);
    text.add(dateMark);
    text.add(t.day, 2);
    text.add(between);
    text.add(t.hour, 2);
    text.add(timeMark);
    text.add(t.minute, 2);
    text.add(timeMark);
    text.add(t.second, 2);
}

// Opens a new report file in the folder: crash-YYYYMMDD-HHMMSS.txt (UTC), with -2, -3, ...
// added when that is taken. Fills `name`; -1 when no file could be made.
int openReportFile(const UtcTime& t, FixedText<64>& name, FixedText<4200>& path) {
    for (int attempt = 1; attempt <= 9; ++attempt) {
        name.clear();
        name.add("crash-");
        addTime(name, t, "", "-", "");
        if (attempt > 1) {
            name.add("-");
            name.add(attempt, 1);
        }
        name.add(".txt");
        path.clear();
        path.add(crashState.dir.view());
        path.add("/");
        path.add(name.view());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void writeReportBody(int fd, const UtcTime& t, void* const* frames, int frameCount) {
    FixedText<128> when;
    addTime(when, t, "-", " ", ":");
    when.add(" UTC");
    put(fd, "Velmoro crash report\nversion: " VELMORO_VERSION "\ntime: ");
    put(fd, when.view());
    put(fd, "\nreason: ");
    put(fd, crashState.reason.view());
    put(fd, "\ncommand line: ");
    put(fd, crashState.commandLine.view());
    put(fd, "\nexecutable: ");
    put(fd, crashState.executable.view());
    put(fd, "\n\nbacktrace (innermost first; addr2line -e EXECUTABLE +OFFSET names the nameless lines):\n");
    backtrace_symbols_fd(frames, frameCount, fd);
    put(fd, "\nlast log lines (oldest first):\n");
    const LogTail& tail = crashState.tail;
    const std::uint64_t count = tail.count.load(std::memory_order_acquire);
    const std::uint64_t first = count > kCrashReportLogLines ? count - kCrashReportLogLines : 0;
    for (std::uint64_t i = first; i < count; ++i) {
        const std::size_t slot = i % kCrashReportLogLines;
        put(fd, std::string_view(tail.lines[slot], std::min(tail.lengths[slot], kLineBytes)));
        put(fd, "\n");
    }
}

// Writes the report for the reason in crashState.reason, into the folder when one is set, else
// to stderr; says on stderr where it went.
void writeReport() {
    if (crashState.isReporting.exchange(true)) return;  // crashed while reporting: just die
    void* frames[kMaxFrames];
    const int frameCount = backtrace(frames, kMaxFrames);
    const UtcTime now = utcNow();
    FixedText<64> name;
    FixedText<4200> path;
    const int fd = crashState.dir.empty() ? -1 : openReportFile(now, name, path);
    put(STDERR_FILENO, "velmoro: crashed: ");
    put(STDERR_FILENO, crashState.reason.view());
    put(STDERR_FILENO, "\n");
    if (fd < 0) {
        writeReportBody(STDERR_FILENO, now, frames, frameCount);
        return;
    }
    writeReportBody(fd, now, frames, frameCount);
    ::close(fd);
    put(STDERR_FILENO, "velmoro: the crash report is ");
    put(STDERR_FILENO, path.view());
    put(STDERR_FILENO, "\n");
    FixedText<4200> untold;
    untold.add(crashState.dir.view());
    untold.add("/");
    untold.add(kUntoldFile);
    const int marker = ::open(untold.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (marker >= 0) {
        put(marker, name.view());
        ::close(marker);
    }
}

void dieOf(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void onFatalSignal(int signal) {
    crashState.reason.clear();
    crashState.reason.add("signal ");
    crashState.reason.add(signalName(signal));
    writeReport();
    dieOf(signal);
}

[[noreturn]] void onTerminate() {
    std::string reason = "std::terminate without an exception";
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception& e) {
            reason = std::string("uncaught exception: ") + e.what();
        } catch (...) {
            reason = "uncaught exception of an unknown type";
        }
    }
    crashState.reason.clear();
    crashState.reason.add(reason);
    writeReport();
    dieOf(SIGABRT);
    std::_Exit(128 + SIGABRT);
}

}  // namespace

void installCrashHandlers(int argc, const char* const* argv) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 0) crashState.commandLine.add(" ");
        const bool isQuoted = arg.empty() || arg.find_first_of(" \t\"'") != std::string_view::npos;
        if (isQuoted) crashState.commandLine.add("'");
        crashState.commandLine.add(arg);
        if (isQuoted) crashState.commandLine.add("'");
    }
    std::error_code unknown;
    crashState.executable.add(std::filesystem::read_symlink("/proc/self/exe", unknown).string());
    // The first backtrace loads the unwinder, which allocates: do it now, not in a handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    int flags = SA_RESETHAND | SA_NODEFER;
#ifndef __EMSCRIPTEN__
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    flags |= SA_ONSTACK;
#endif
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // Reset on entry and not blocked, so that the handler's own raise (or a crash inside it)
    // ends the process the ordinary way.
    action.sa_flags = flags;
    for (const int signal : kFatalSignals) sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

void setCrashReportDir(const std::filesystem::path& dir) {
    const std::string text = dir.string();
    crashState.dir.clear();
    crashState.dir.add(text);
    if (crashState.dir.view() != text) crashState.dir.clear();  // too long to keep whole
}

void keepLogLineForCrashReport(std::string_view line) {
    LogTail& tail = crashState.tail;
    const std::uint64_t count = tail.count.load(std::memory_order_relaxed);
    const std::size_t slot = count % kCrashReportLogLines;
    const std::size_t n = std::min(line.size(), kLineBytes);
    std::memcpy(tail.lines[slot], line.data(), n);
    tail.lengths[slot] = n;
    tail.count.store(count + 1, std::memory_order_release);
}

std::optional<std::filesystem::path> takeUntoldCrashReport(const std::filesystem::path& dir) {
    const auto untold = dir / kUntoldFile;
    std::string name;
    {
        std::ifstream in(untold);
        if (!in) return std::nullopt;
        std::getline(in, name);
    }
    std::error_code ignored;
    std::filesystem::remove(untold, ignored);
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const auto report = dir / name;
    if (!std::filesystem::is_regular_file(report, ignored)) return std::nullopt;
    return report;
}

// A real fault, not a raised signal, and out of the sanitizers' sight, so that the sanitizer
// build reaches the handler the way a player's game would.
__attribute__((no_sanitize("address", "undefined"))) void crashOnPurpose(std::string_view kind) {
    if (kind == "segv") {
        // The address goes through a volatile so that the optimiser cannot see (and warn of) the
        // bad store it is.
        volatile std::uintptr_t address = 8;
        volatile int* nowhere = reinterpret_cast<volatile int*>(address);
        *nowhere = 1;
    } else if (kind == "fpe") {
        volatile int zero = 0;
        volatile int one = 1;
        volatile int quotient = one / zero;
        (void)quotient;
    } else if (kind == "exception") {
        throw std::runtime_error("crashing on purpose");
    }
    std::abort();
}

}  // namespace velmoro
