/*
 * Each cue method only names its WAV file; _play decides, from the enabled flag and what the
 * system offers, between silence, playback and the bell.
 */
#include "app/sound_service.h"

#include <exception>
#include <system_error>
#include <utility>

#include "app/app_config.h"

namespace quorvane {

SoundService::SoundService(const nlohmann::json& enabled, SoundOutput output)
    : enabled_(is_truthy(enabled)), output_(std::move(output)) {}

void SoundService::set_enabled(const nlohmann::json& enabled) {
    enabled_ = is_truthy(enabled);
}

void SoundService::startup() {
    _play("startup.wav");
}
void SoundService::click() {
    _play("click.wav");
}
void SoundService::success() {
    _play("success.wav");
}
void SoundService::alert() {
    _play("alert.wav");
}
void SoundService::tab() {
    _play("tab.wav");
}

void SoundService::_play(std::string_view file_name) {
    if (!enabled_) {
        return;
    }
    const std::filesystem::path file = output_.sounds_dir / file_name;
    std::error_code ignored;
    try {
        // An empty std::function throws when called, so play_file is tested first. The error_code
        // form of exists() answers false on an error, which leads to the bell rather than to the
        // catch.
        if (output_.play_file && std::filesystem::exists(file, ignored)) {
            output_.play_file(file);
        } else {
            output_.ring_bell();
        }
    } catch (const std::exception&) {
        // A cue that cannot sound is silent.
    }
}

}  // namespace quorvane
