#include <iostream>

#include "cli/commands.h"

namespace quorvane::cli {

int run_classify(std::span<const std::string>) {
    std::cerr << "classify: not written yet\n";
    return 1;
}

}  // namespace quorvane::cli
