#pragma once

#include <span>
#include <string>

// The commands of quorvane-cli. Each takes the arguments after its name and returns the
// process exit status: 0 on success, 2 for bad arguments (after a usage message on stderr),
// 1 for any other failure (after a message on stderr).
namespace quorvane::cli {

int run_classify(std::span<const std::string> args);
int run_search(std::span<const std::string> args);
int run_extract(std::span<const std::string> args);
int run_adpage(std::span<const std::string> args);
int run_candidates(std::span<const std::string> args);
int run_plan(std::span<const std::string> args);
int run_watch(std::span<const std::string> args);
int run_searches(std::span<const std::string> args);
int run_history(std::span<const std::string> args);

}  // namespace quorvane::cli
