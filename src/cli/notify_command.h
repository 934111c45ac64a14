#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quorvane::cli {

// How long a notify command may take before it is stopped, so that it cannot stall a watch.
inline constexpr std::chrono::seconds NOTIFY_TIMEOUT{30};

// Runs `command` (a program looked up in PATH, and its arguments; no shell) with `input` on
// its standard input and its standard output sent to our standard error, and waits for it.
// Empty when it exited with status 0, else what went wrong.
std::string run_notify_command(const std::vector<std::string>& command, const std::string& input);

}  // namespace quorvane::cli
