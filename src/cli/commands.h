#pragma once

#include <span>
#include <string>

// The commands of quorvane-cli. Each takes the arguments after its name and returns the
// process exit status: 0 on success, 2 for bad arguments (after a usage message on stderr).
namespace quorvane::cli {

int run_classify(std::span<const std::string> args);

}  // namespace quorvane::cli
