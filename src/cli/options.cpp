#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace quorvane::cli {

std::optional<Options> Options::parse(std::span<const std::string> args,
                                      std::initializer_list<std::string_view> known,
                                      std::size_t positional_count) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() <= 2 || !arg.starts_with("--")) {
            options.positional_.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? arg.npos : equals - 2);
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            std::cerr << "quorvane-cli: unknown option --" << name << '\n';
            return std::nullopt;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            std::cerr << "quorvane-cli: option --" << name << " needs a value\n";
            return std::nullopt;
        }
        if (!options.values_.emplace(name, std::move(value)).second) {
            std::cerr << "quorvane-cli: option --" << name << " given twice\n";
            return std::nullopt;
        }
    }
    if (options.positional_.size() != positional_count) {
        std::cerr << "quorvane-cli: expected " << positional_count
                  << " argument(s) besides options, got " << options.positional_.size() << '\n';
        return std::nullopt;
    }
    return options;
}

std::string Options::value_or(std::string_view name, std::string_view fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::string(fallback) : found->second;
}

bool Options::has(std::string_view name) const {
    return values_.contains(name);
}

std::optional<std::int64_t> Options::integer(std::string_view name, bool& bad) const {
    const auto found = values_.find(name);
    if (found == values_.end()) {
        return std::nullopt;
    }
    const std::string& text = found->second;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        std::cerr << "quorvane-cli: --" << name << " needs a whole number, not '" << text << "'\n";
        bad = true;
        return std::nullopt;
    }
    return value;
}

int usage(std::string_view synopsis) {
    std::cerr << "Usage: quorvane-cli " << synopsis << '\n';
    return EXIT_USAGE;
}

}  // namespace quorvane::cli
