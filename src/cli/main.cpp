#include <array>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace {

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(std::span<const std::string> args);
};

constexpr std::array COMMANDS{
    Command{"classify", "classify JSON strings read from standard input, one per line",
            quorvane::cli::run_classify},
    Command{"search", "search the platforms; listings on stdout, statuses and errors on stderr",
            quorvane::cli::run_search},
    Command{"extract", "harvest the listings of a saved search page", quorvane::cli::run_extract},
    Command{"adpage", "read a saved ad page as the web-index fallback does",
            quorvane::cli::run_adpage},
    Command{"candidates", "list the ad links of a saved web-index results page",
            quorvane::cli::run_candidates},
    Command{"plan", "show the terms, platforms and URLs a search would use",
            quorvane::cli::run_plan},
    Command{"watch", "run a saved search now and at intervals; new ads and price drops on stdout",
            quorvane::cli::run_watch},
    Command{"searches", "list, show or remove saved searches", quorvane::cli::run_searches},
    Command{"history", "the prices seen in the store, newest first", quorvane::cli::run_history},
};

void print_help(std::ostream& out) {
    out << "Usage: quorvane-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const Command& command : COMMANDS) {
        out << "  " << command.name << std::string(12 - command.name.size(), ' ') << command.summary
            << '\n';
    }
    out << "\nquorvane-cli --help shows this text.\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        print_help(std::cerr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_help(std::cout);
        return 0;
    }
    for (const Command& command : COMMANDS) {
        if (args[0] == command.name) {
            return command.run(std::span(args).subspan(1));
        }
    }
    std::cerr << "quorvane-cli: unknown command '" << args[0] << "'\n\n";
    print_help(std::cerr);
    return 2;
}
