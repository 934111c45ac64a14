/*
 * Runs the command-line program through the shell and collects what it leaves. `run_cli` writes
 * the input to a temporary file, redirects the three standard streams to files, waits for the
 * program to end, then reads the results into a `CliRun`.
 */
#include "cli/cli_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvane::testing {

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Named after the process as well as the test, so that builds testing side by side on one
// machine do not share files.
std::string temp_path(const std::string& suffix) {
    // Only the suffix differs within a test, so a second `write_temp` with the same suffix
    // overwrites the first file.
    return ::testing::TempDir() + "cli_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

std::string quoted(const std::string& arg) {
    std::string text = "'";
    for (char c : arg) {
        // A single quote closes the quoted text, adds an escaped quote and reopens it: `a'b`
        // becomes `'a'\''b'`.
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

}  // namespace

std::string write_temp(const std::string& bytes, const std::string& suffix) {
    const std::string path = temp_path(suffix);
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before its path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

CliRun run_cli(const std::vector<std::string>& args, const std::string& input,
               const std::string& output_path) {
    std::string command = quoted(QUORVANE_CLI_PATH);
    for (const std::string& arg : args) {
        command += " " + quoted(arg);
    }
    const std::string in = write_temp(input, ".in");
    const std::string out = output_path.empty() ? temp_path(".out") : output_path;
    const std::string err = temp_path(".err");
    command += " < " + quoted(in) + " > " + quoted(out) + " 2> " + quoted(err);
    const int status = std::system(command.c_str());

    CliRun run;
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A given output path is not read back: reading `/dev/full` would never reach an end.
    std::istringstream output(output_path.empty() ? read_file(out) : std::string());
    for (std::string line; std::getline(output, line);) {
        run.output_lines.push_back(line);
    }
    run.errors = read_file(err);
    return run;
}

}  // namespace quorvane::testing
