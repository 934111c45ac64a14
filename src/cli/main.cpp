/*
 * Finds the command that the first argument names in a fixed table, hands it the remaining
 * arguments and makes its result the exit status of the process. Wrong usage is answered on
 * standard error with EXIT_USAGE, while help that was asked for and a command's own status pass
 * through with_output_written, so that lost output is not reported as success.
 */
#include <algorithm>
#include <array>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"

namespace {

using quorvane::cli::Command;

constexpr std::array COMMANDS{
    &quorvane::cli::CLASSIFY_COMMAND,   &quorvane::cli::SEARCH_COMMAND,
    &quorvane::cli::EXTRACT_COMMAND,    &quorvane::cli::ADPAGE_COMMAND,
    &quorvane::cli::CANDIDATES_COMMAND, &quorvane::cli::PLAN_COMMAND,
    &quorvane::cli::WATCH_COMMAND,      &quorvane::cli::SEARCHES_COMMAND,
    &quorvane::cli::HISTORY_COMMAND,
};

void print_help(std::ostream& out) {
    out << "Usage: quorvane-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const Command* command : COMMANDS) {
        // Pads names to 12 columns. A name must not be longer than that: the unsigned subtraction
        // would wrap to a huge count.
        out << "  " << command->name << std::string(12 - command->name.size(), ' ')
            << command->summary << '\n';
    }
    out << "\nquorvane-cli --help shows this text, quorvane-cli COMMAND --help the options of a "
           "command.\n\n";
    quorvane::cli::write_exit_statuses(out);
}

// Output that could not be written (a full disk, a closed pipe) is a failure, whatever the
// command's own status.
int with_output_written(int status) {
    // Buffered text may reach the system only here, so the stream's state is tested after the
    // flush.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "quorvane-cli: cannot write to standard output\n";
        return quorvane::cli::EXIT_FAILED;
    }
    return status;
}

int run(const Command& command, std::span<const std::string> args) {
    int status = 0;
    // No options means that parse has already answered, with help or a refusal, and has set status
    // to suit.
    const auto options = quorvane::cli::Options::parse(args, command, status);
    return options ? command.run(*options) : status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        print_help(std::cerr);
        return quorvane::cli::EXIT_USAGE;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_help(std::cout);
        return with_output_written(0);
    }
    const auto command = std::find_if(COMMANDS.begin(), COMMANDS.end(),
                                      [&](const Command* c) { return c->name == args[0]; });
    if (command == COMMANDS.end()) {
        std::cerr << "quorvane-cli: unknown command '" << args[0] << "'\n\n";
        print_help(std::cerr);
        return quorvane::cli::EXIT_USAGE;
    }
    return with_output_written(run(**command, std::span(args).subspan(1)));
}
