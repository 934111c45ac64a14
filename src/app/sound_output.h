#pragma once

#include <filesystem>
#include <functional>

namespace quorvane {

// Where the cue files lie and how a cue reaches the user. `play_file` starts playback of a
// WAV file by its path and returns at once; it is empty where the system offers no such
// playback, and then every cue rings the bell instead.
struct SoundOutput {
    std::filesystem::path sounds_dir;
    std::function<void(const std::filesystem::path&)> play_file;
    std::function<void()> ring_bell;
};

// The sounds folder of the resource root, with the system's playback: PlaySound on Windows,
// elsewhere Qt Multimedia when an audio output existed the first time this was called (the
// answer is kept for the whole run), else none. The bell is BEL on standard output.
// Needs a QGuiApplication.
SoundOutput system_sound_output();

}  // namespace quorvane
