#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_values.h"

namespace quorvane::cli {

inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
inline constexpr int EXIT_EVERY_PLATFORM_FAILED = 3;

class Options;

// One option a command takes, written "--name VALUE" or "--name=VALUE".
struct OptionSpec {
    std::string_view name;         // without the leading "--"
    std::string_view placeholder;  // the value in the synopsis, e.g. "URL"
    ValueKind kind;
    std::string_view help;
    bool required = false;
};

// The same option, required by the command that lists it so.
constexpr OptionSpec required(OptionSpec option) {
    option.required = true;
    return option;
}

// A command of quorvane-cli: what its command line holds, its help, and what runs it.
struct Command {
    std::string_view name;
    std::string_view summary;
    std::span<const OptionSpec> options{};
    std::string_view operands{};  // written after the options in the synopsis, e.g. "FILE"
    std::size_t operand_count = 0;
    std::size_t optional_operand_count = 0;        // how many more operands may follow
    bool ends_with_every_platform_failed = false;  // may exit EXIT_EVERY_PLATFORM_FAILED
    int (*run)(const Options& options) = nullptr;
};

// The parsed arguments of one command: each option at most once, with a value its kind
// accepts; the command's required options and its number of operands.
class Options {
  public:
    // Nullopt when the command should not run, with `exit_status` saying why: 0 after "--help"
    // printed the command's help on stdout; EXIT_USAGE after a message naming the fault and the
    // command's usage line on stderr (an unknown option, a missing value or required option, a
    // repeated option, a value the option's kind refuses, the wrong number of operands).
    static std::optional<Options> parse(std::span<const std::string> args, const Command& command,
                                        int& exit_status);

    std::string value_or(std::string_view name, std::string_view fallback) const;
    bool has(std::string_view name) const;
    const std::vector<std::string>& positional() const { return positional_; }

    // The program and its arguments given with the option of kind `program`; empty without.
    const std::vector<std::string>& program() const { return program_; }

    // A whole-number option (its kind checked it); nullopt when it is not given.
    std::optional<std::int64_t> integer(std::string_view name) const;

  private:
    std::map<std::string, std::string, std::less<>> values_;
    std::vector<std::string> positional_;
    std::vector<std::string> program_;
};

// "quorvane-cli NAME" followed by the command's options and operands, as in a usage line.
std::string synopsis(const Command& command);

// The command's synopsis, summary, options with what each accepts, and exit statuses.
void write_help(std::ostream& out, const Command& command);

// The exit statuses, for the program's help; with `every_platform_failed` false, status 3 is
// left out.
void write_exit_statuses(std::ostream& out, bool every_platform_failed = true);

}  // namespace quorvane::cli
