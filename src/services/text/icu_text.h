#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Bridges between the program's UTF-8 texts and ICU's UTF-16 strings and patterns.
namespace quorvane {

// Invalid UTF-8 becomes U+FFFD.
icu::UnicodeString to_icu(std::string_view utf8);

std::string to_utf8(const icu::UnicodeString& text);

// Compiles one of the program's own case-insensitive patterns. They are constants, so a
// pattern that fails to compile is a programming error and aborts the process.
std::unique_ptr<const icu::RegexPattern> compile_case_insensitive(std::string_view pattern);

// This thread's matcher of the pattern, reset to search `text`, which must outlive its use:
// creating a matcher per search costs more than a short search.
icu::RegexMatcher& thread_matcher(const icu::RegexPattern& pattern, const icu::UnicodeString& text);

}  // namespace quorvane
