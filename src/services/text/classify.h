#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

// The first name of BRANDS found in the normalised text, or "Non détecté".
std::string detect_brand(std::string_view text);

// The leftmost match of the first model pattern that matches the raw text, upper-cased with
// spaces turned into hyphens; empty when none matches.
std::string detect_model(std::string_view text);

// The equipment type given by the first type rule with a keyword in the normalised text;
// "Transceiver HF" when none applies.
std::string detect_type(std::string_view text);

// detect_type of a text that has already been through normalize.
std::string detect_type_of_normalized(std::string_view normalized_text);

// detect_type of a normalised text known only through whether it contains a keyword.
std::string detect_type_by(const std::function<bool(std::string_view keyword)>& contains);

}  // namespace quorvane
