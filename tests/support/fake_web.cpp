/*
 * Runs the Python fake web as a child process and ties its life to a FakeWeb object. The
 * constructor writes the scenario to a temporary state directory, starts the child and polls for
 * the port file that signals readiness. After that the two sides share just that directory, where
 * the child's log, CA file and request log are read, and a pipe whose closing tells the child to
 * exit. Cleanup goes through stop(), from the destructor and from failures once the pipe exists.
 */
#include "support/fake_web.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quorvane::testing {

namespace {

constexpr auto START_TIMEOUT = std::chrono::seconds(20);
constexpr auto STOP_TIMEOUT = std::chrono::seconds(3);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(10);

std::filesystem::path make_state_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-fakeweb-XXXXXX");
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string;
    // afterwards it holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("fake web: cannot create a temporary directory");
    }
    return pattern;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when the child ended; then it has also been reaped.
bool child_exited(pid_t pid) {
    // waitpid gives 0 while the child runs. Once it has been reaped, later calls fail and yield
    // false, so callers must set pid_ to -1 and stop asking.
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

pid_t spawn_fake_web(const std::vector<std::string>& args, int stdin_fd,
                     const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on stdin loses the close-on-exec flag, while the pipe's own descriptors keep it.
    // The child therefore holds no write end, which would keep it from ever seeing the pipe close.
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        throw std::runtime_error("fake web: cannot start python3");
    }
    return pid;
}

}  // namespace

FakeWeb::FakeWeb(const nlohmann::json& scenario, std::string scenario_dir)
    : state_dir_(make_state_dir()) {
    if (scenario_dir.empty()) {
        scenario_dir = QUORVANE_SOURCE_DIR "/tests/fakeweb";
    }
    const auto scenario_file = state_dir_ / "scenario.json";
    std::ofstream(scenario_file) << scenario.dump(2);

    // The child reads this pipe and exits when it closes, so a test process that dies
    // leaves no proxy behind.
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        std::filesystem::remove_all(state_dir_);
        throw std::runtime_error("fake web: cannot create a pipe");
    }
    // Stored before the spawn so that stop() can close it if that throws; the destructor does not
    // run for a constructor that failed.
    stdin_pipe_ = pipe_fds[1];
    try {
        pid_ = spawn_fake_web(
            {"python3", QUORVANE_SOURCE_DIR "/tests/fakeweb/fakeweb.py", scenario_file.string(),
             "--state-dir", state_dir_.string(), "--base-dir", scenario_dir, "--watch-stdin"},
            pipe_fds[0], state_dir_ / "fakeweb.log");
    } catch (...) {
        close(pipe_fds[0]);
        stop();
        throw;
    }
    close(pipe_fds[0]);

    const auto give_up = std::chrono::steady_clock::now() + START_TIMEOUT;
    const auto port_file = state_dir_ / "port";
    while (!std::filesystem::exists(port_file)) {
        if (child_exited(pid_)) {
            // The child is already reaped and its pid may be reused, so stop() must not signal it.
            pid_ = -1;
            // Read before stop(), which deletes the directory with the log.
            const std::string log = read_file(state_dir_ / "fakeweb.log");
            stop();
            throw std::runtime_error("fake web exited at start-up: " + log);
        }
        if (std::chrono::steady_clock::now() > give_up) {
            stop();
            throw std::runtime_error("fake web did not start in time");
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    port_ = std::stoi(read_file(port_file));
}

FakeWeb::~FakeWeb() {
    stop();
}

// Can run again without harm, since the descriptor and pid are reset to -1 once dealt with.
void FakeWeb::stop() {
    if (stdin_pipe_ >= 0) {
        close(stdin_pipe_);
        stdin_pipe_ = -1;
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        const auto give_up = std::chrono::steady_clock::now() + STOP_TIMEOUT;
        while (!child_exited(pid_)) {
            if (std::chrono::steady_clock::now() > give_up) {
                // SIGKILL cannot be caught, so the blocking wait that follows comes to an end and
                // leaves no zombie.
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(POLL_INTERVAL);
        }
        pid_ = -1;
    }
    // The error_code overload does not throw on a failed removal, which matters because the
    // destructor calls this.
    std::error_code ignored;
    std::filesystem::remove_all(state_dir_, ignored);
}

HttpSettings FakeWeb::http_settings() const {
    return {proxy_url(), ca_bundle()};
}

std::string FakeWeb::proxy_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string FakeWeb::ca_bundle() const {
    return (state_dir_ / "ca.pem").string();
}

std::vector<nlohmann::json> FakeWeb::requests() const {
    std::vector<nlohmann::json> requests;
    std::ifstream log(state_dir_ / "requests.jsonl");
    std::string line;
    while (std::getline(log, line)) {
        // With exceptions turned off, a line that is not complete JSON comes back as discarded and
        // is skipped.
        auto request = nlohmann::json::parse(line, nullptr, false);
        if (!request.is_discarded()) {
            requests.push_back(std::move(request));
        }
    }
    return requests;
}

}  // namespace quorvane::testing
