#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
inline constexpr int EXIT_EVERY_PLATFORM_FAILED = 3;

inline constexpr std::string_view EXIT_STATUS_HELP =
    "Exit status:\n"
    "  0  success\n"
    "  1  runtime error, or standard output could not be written\n"
    "  2  bad arguments\n"
    "  3  search: every platform failed (none answered, not even without ads)\n";

// Options written "--name VALUE" or "--name=VALUE", each at most once, and positional
// arguments.
class Options {
  public:
    // Nullopt (after a message on stderr) for an unknown option, a missing value, a repeated
    // option or a positional count other than `positional_count`.
    static std::optional<Options> parse(std::span<const std::string> args,
                                        std::initializer_list<std::string_view> known,
                                        std::size_t positional_count);

    std::string value_or(std::string_view name, std::string_view fallback) const;
    bool has(std::string_view name) const;
    const std::vector<std::string>& positional() const { return positional_; }

    // The option as a whole number; sets `bad` (after a message on stderr) when it is not one.
    std::optional<std::int64_t> integer(std::string_view name, bool& bad) const;

  private:
    std::map<std::string, std::string, std::less<>> values_;
    std::vector<std::string> positional_;
};

// Prints "Usage: quorvane-cli " and the synopsis to stderr; returns EXIT_USAGE.
int usage(std::string_view synopsis);

}  // namespace quorvane::cli
