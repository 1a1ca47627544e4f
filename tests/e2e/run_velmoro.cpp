// Running the executable in a child process with pipes for its output.
#include "run_velmoro.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#ifndef VELMORO_EXECUTABLE
#error "VELMORO_EXECUTABLE must name the velmoro program"
#endif

namespace velmoro::testing {
namespace {

// Polls both pipes together, so a child that fills one is not left blocked while the parent waits
// on the other.
void readAll(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A hangup counts as readable too: the bytes still in the pipe, then the end of file,
            // come through read.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the other pipe can go on alone until it
                // ends.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
}

}  // namespace

std::string velmoroPath() { return VELMORO_EXECUTABLE; }

RunResult runVelmoro(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env) {
    return runProgram(velmoroPath(), args, env);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env) {
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        // A child that reads its input gets end of file at once instead of waiting on the
        // terminal.
        const int devNull = ::open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        // execv wants writable strings; the copies stay alive, and are not resized, while argv
        // points into them.
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves the exit handlers and stdio buffers
        // inherited from the test process alone.
        _exit(127);
    }
    // While the parent held a write end, readAll would never see the end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult result;
    // Reading comes before waitpid: a child blocked on a full pipe would never exit.
    readAll(outPipe[0], errPipe[0], result.out, result.err);
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal becomes 128 plus its number, as in a shell: an abort, signal 6, gives 134.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ScratchDir::ScratchDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("velmoro-e2e-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& text) const {
    // The name may hold subfolders, which are made first.
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

}  // namespace velmoro::testing
