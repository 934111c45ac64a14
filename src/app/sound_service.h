#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "app/sound_output.h"

namespace quorvane {

// The five short cues of the program. A cue never waits for its sound and never fails
// towards the caller: a sound that cannot play is silence, a missing file or a system
// without playback rings the bell. Used from the user-interface thread only.
class SoundService {
  public:
    // `enabled` takes any configuration value and keeps its truth value.
    explicit SoundService(const nlohmann::json& enabled = true,
                          SoundOutput output = system_sound_output());

    // Takes effect at the next cue; a sound already playing plays on.
    void set_enabled(const nlohmann::json& enabled);
    bool is_enabled() const { return enabled_; }

    void startup();
    void click();
    void success();
    void alert();
    void tab();

  private:
    void _play(std::string_view file_name);

    bool enabled_;
    SoundOutput output_;
};

}  // namespace quorvane
