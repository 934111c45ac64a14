#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

// What one run of quorvane-cli left behind.
struct CliRun {
    int exit_status = -1;
    std::vector<std::string> output_lines;
    std::string errors;
};

// Runs the built quorvane-cli with the arguments and the bytes as standard input. The files of
// the run are named after the running test, in the test temporary folder. Standard output goes
// to `output_path` instead (/dev/full, say) when it is given.
CliRun run_cli(const std::vector<std::string>& args, const std::string& input = {},
               const std::string& output_path = {});

// A file in the test temporary folder holding the bytes, named after the running test.
std::string write_temp(const std::string& bytes, const std::string& suffix = ".html");

}  // namespace quorvane::testing
