// The desktop program's config.json reader (it needs no display) on arbitrary file contents.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_config.h"
#include "fuzz_support.h"

using quorvane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Named once per process and rewritten for each input; the process id keeps parallel fuzzing
    // processes off each other's file.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quorvane-fuzz-config-" + std::to_string(getpid()) + ".json");
    {
        // The inner block closes the stream, so every byte is on file before load_config reads it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // ConfigError is the one accepted refusal; another exception would escape and be reported as a
    // crash.
    try {
        const nlohmann::json config = quorvane::load_config(file);
        require(config.is_object(), "a configuration is one JSON object");
        for (const auto& [key, value] : config.items()) {
            (void)quorvane::is_truthy(value);
            (void)key;
        }
    } catch (const quorvane::ConfigError& error) {
        require(std::string(error.what()).find('\n') == std::string::npos,
                "a configuration error is one line");
    }
    return 0;
}
