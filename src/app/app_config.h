#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace quorvane {

// Why config.json cannot be used; what() is one line in French naming the file and the problem.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the configuration file: UTF-8 text without a byte-order mark holding one JSON object.
// Throws ConfigError otherwise.
nlohmann::json load_config(const std::filesystem::path& file);

// The truth value of a configuration value: false, null, 0, "", [] and {} are false,
// everything else is true.
bool is_truthy(const nlohmann::json& value);

}  // namespace quorvane
