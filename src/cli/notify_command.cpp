/*
 * Starts a program with text on its standard input and reports how it ended as a message, empty
 * for success. The text goes through a pipe: spawn gives the program the read end, feed fills the
 * write end, and closing that end marks the end of input before the exit status is collected. One
 * deadline, set after the start, is shared by feeding and waiting.
 */
#include "cli/notify_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace quorvane::cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto WAIT_STEP = std::chrono::milliseconds(10);

// Rounds down and stops at 0, because poll takes a negative timeout as waiting without end: 1.7 ms
// left gives 1, a passed deadline 0.
int milliseconds_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Writes all of `input` unless the deadline passes or the reader goes away (which is the
// program's business: only its exit status tells whether it failed).
void feed(int fd, const std::string& input, Clock::time_point deadline) {
    std::size_t written = 0;
    while (written < input.size()) {
        pollfd ready{fd, POLLOUT, 0};
        if (poll(&ready, 1, milliseconds_left(deadline)) <= 0) {
            return;
        }
        // May take only part of the text, so the loop goes on from what was accepted. A closed
        // reader shows up as an error here only while SIGPIPE is ignored or blocked; otherwise the
        // signal would end this process.
        const ssize_t n = write(fd, input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

pid_t spawn(const std::vector<std::string>& command, int stdin_fd, std::string& failure) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // The watch blocks and ignores signals for itself; the program gets the usual ones.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags the mask and the default set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        failure = "cannot run " + command[0] + ": " + std::strerror(error);
        return -1;
    }
    return pid;
}

}  // namespace

std::string run_notify_command(const std::vector<std::string>& command, const std::string& input) {
    int pipe_fds[2];
    // Close-on-exec keeps the write end out of the program, which would otherwise hold its own
    // input open and not see it end.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return std::string("cannot make a pipe: ") + std::strerror(errno);
    }
    std::string failure;
    const pid_t pid = spawn(command, pipe_fds[0], failure);
    close(pipe_fds[0]);
    const auto deadline = Clock::now() + NOTIFY_TIMEOUT;
    if (pid > 0) {
        feed(pipe_fds[1], input, deadline);
    }
    // Must come before the wait: a program that reads to the end of its input would otherwise run
    // until the deadline.
    close(pipe_fds[1]);
    if (pid <= 0) {
        return failure;
    }

    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed program so that it does not stay a zombie.
            waitpid(pid, &status, 0);
            return command[0] + " did not end within " + std::to_string(NOTIFY_TIMEOUT.count()) +
                   " s and was stopped";
        }
        std::this_thread::sleep_for(WAIT_STEP);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {};
    }
    if (WIFEXITED(status)) {
        return command[0] + " exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return command[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace quorvane::cli
