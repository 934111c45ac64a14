/*
 * Turns a command's arguments into checked options and operands, and writes its usage and help
 * from the same option table. parse reads the arguments once from left to right, checking each
 * value before storing it, and only then looks for missing required options and a wrong number of
 * operands. The first problem ends it with a message and the synopsis on standard error. Values
 * are kept as text, which integer converts when asked.
 */
#include "cli/options.h"

#include <algorithm>
#include <iostream>

#include "services/text/unicode_text.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view HELP_OPTION = "--help";
constexpr std::size_t HELP_WIDTH = 80;

const OptionSpec* find_option(const Command& command, std::string_view name) {
    const auto found =
        std::find_if(command.options.begin(), command.options.end(),
                     [name](const OptionSpec& option) { return option.name == name; });
    return found == command.options.end() ? nullptr : &*found;
}

std::string option_with_value(const OptionSpec& option) {
    const std::string name = "--" + std::string(option.name);
    return option.placeholder.empty() ? name : name + " " + std::string(option.placeholder);
}

// The rest of a help line from column `indent` on: the text's pieces (cut after each
// `separator`, whose trailing space goes) on lines of at most HELP_WIDTH characters, the
// following lines indented to the same column.
void write_wrapped(std::ostream& out, std::string_view text, std::size_t indent,
                   std::string_view separator) {
    std::size_t column = indent;
    while (!text.empty()) {
        // For the separator ", " a piece keeps its comma and loses the space: "jsonl, csv" gives
        // "jsonl," and then "csv".
        const std::size_t end = text.find(separator);
        const std::string_view piece =
            end == std::string_view::npos ? text : text.substr(0, end + separator.size() - 1);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + separator.size());
        // Counted in code points, since an accented letter can take several bytes but one column.
        const std::size_t length = code_point_length(piece);
        // The 1 is the space before the piece: from column 74, 5 characters end at 80 and stay, 6
        // move down. The first piece of a line is not moved, so one too long for the width is
        // written whole.
        if (column > indent && column + 1 + length > HELP_WIDTH) {
            out << '\n' << std::string(indent, ' ');
            column = indent;
        }
        if (column > indent) {
            out << ' ';
            ++column;
        }
        out << piece;
        column += length;
    }
    out << '\n';
}

}  // namespace

std::optional<Options> Options::parse(std::span<const std::string> args, const Command& command,
                                      int& exit_status) {
    // Looked for first, so that help is shown even when other arguments are wrong.
    if (std::find(args.begin(), args.end(), HELP_OPTION) != args.end()) {
        write_help(std::cout, command);
        exit_status = 0;
        return std::nullopt;
    }
    const auto refuse = [&command, &exit_status](const std::string& message) {
        std::cerr << "quorvane-cli: " << message << "\nUsage: " << synopsis(command) << '\n';
        exit_status = EXIT_USAGE;
        return std::nullopt;
    };
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "--" and arguments with a single dash, such as "-5", count as operands.
        if (arg.size() <= 2 || !arg.starts_with("--")) {
            options.positional_.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        // In "--limit=5" the "=" is at 7, so the name is the 5 characters from 2. Only the first
        // "=" divides, and a value may hold more of them.
        const std::string name = arg.substr(2, equals == std::string::npos ? arg.npos : equals - 2);
        const OptionSpec* option = find_option(command, name);
        if (option == nullptr) {
            return refuse("unknown option --" + name);
        }
        std::string value;
        if (option->kind == ValueKind::flag) {
            if (equals != std::string::npos) {
                return refuse("option --" + name + " takes no value");
            }
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return refuse("option --" + name + " needs a value");
        }
        if (!accepts(option->kind, value)) {
            return refuse(refusal(name, option->kind, value));
        }
        if (option->kind == ValueKind::program) {
            // Must come before value is moved into values_ below. The rest belongs to the program,
            // dashes or not, and setting i to the end keeps the loop from reading it as options.
            options.program_.push_back(value);
            options.program_.insert(options.program_.end(), args.begin() + i + 1, args.end());
            i = args.size();
        }
        // A flag is stored with an empty value, which is enough for has; emplace fails when the
        // name is already there.
        if (!options.values_.emplace(name, std::move(value)).second) {
            return refuse("option --" + name + " given twice");
        }
    }
    for (const OptionSpec& option : command.options) {
        if (option.required && !options.has(option.name)) {
            return refuse("option --" + std::string(option.name) + " is required");
        }
    }
    // With 1 operand and 1 optional one, 1 or 2 are accepted and the message says "1 to 2".
    const std::size_t most = command.operand_count + command.optional_operand_count;
    if (options.positional_.size() < command.operand_count || options.positional_.size() > most) {
        const std::string expected =
            std::to_string(command.operand_count) +
            (most > command.operand_count ? " to " + std::to_string(most) : "");
        return refuse("expected " + expected + " argument(s) besides options, got " +
                      std::to_string(options.positional_.size()));
    }
    return options;
}

std::string Options::value_or(std::string_view name, std::string_view fallback) const {
    const auto found = values_.find(name);
    // An option given an empty value yields that, not the fallback.
    return found == values_.end() ? std::string(fallback) : found->second;
}

bool Options::has(std::string_view name) const {
    return values_.contains(name);
}

std::optional<std::int64_t> Options::integer(std::string_view name) const {
    const auto found = values_.find(name);
    // For the limit and price kinds nullopt means that the option was not given, as parse has
    // checked the number.
    return found == values_.end() ? std::nullopt : whole_number(found->second);
}

std::string synopsis(const Command& command) {
    std::string text = "quorvane-cli " + std::string(command.name);
    for (const OptionSpec& option : command.options) {
        text += option.required ? " " + option_with_value(option)
                                : " [" + option_with_value(option) + "]";
    }
    if (!command.operands.empty()) {
        text += " " + std::string(command.operands);
    }
    return text;
}

void write_help(std::ostream& out, const Command& command) {
    out << "quorvane-cli " << command.name << ": " << command.summary
        << "\n\nUsage: " << synopsis(command) << "\n\nOptions:\n";
    std::size_t width = HELP_OPTION.size();
    for (const OptionSpec& option : command.options) {
        width = std::max(width, option_with_value(option).size());
    }
    // Two spaces on each side of the widest head: if that is "--help", width is 6 and indent 10.
    // As width is the maximum, the paddings below come to at least 2.
    const std::size_t indent = 2 + width + 2;
    for (const OptionSpec& option : command.options) {
        const std::string head = option_with_value(option);
        out << "  " << head << std::string(indent - 2 - head.size(), ' ');
        write_wrapped(out, option.help, indent, " ");
        if (const std::string accepted = accepted_values(option.kind); !accepted.empty()) {
            out << std::string(indent, ' ');
            write_wrapped(out, accepted, indent, ", ");
        }
    }
    out << "  " << HELP_OPTION << std::string(indent - 2 - HELP_OPTION.size(), ' ')
        << "show this help and exit\n\n";
    write_exit_statuses(out, command.ends_with_every_platform_failed);
}

void write_exit_statuses(std::ostream& out, bool every_platform_failed) {
    out << "Exit status:\n"
           "  0  success\n"
           "  1  runtime error, or standard output could not be written\n"
           "  2  bad arguments\n";
    // Status 3 is listed only where the caller says that the command can end with it.
    if (every_platform_failed) {
        out << "  3  every platform of the search failed (one that answered without ads did not)\n";
    }
}

}  // namespace quorvane::cli
