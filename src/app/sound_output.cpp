#include "app/sound_output.h"

#include <cstdio>

#include "app/resource_root.h"

#ifdef _WIN32
#include <mmsystem.h>
#include <windows.h>
#else
#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#endif

namespace quorvane {

namespace {

void ring_terminal_bell() {
    std::fputc('\a', stdout);
    std::fflush(stdout);
}

#ifdef _WIN32

void play_with_system_call(const std::filesystem::path& file) {
    PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

std::function<void(const std::filesystem::path&)> system_playback() {
    return play_with_system_call;
}

#else

// One effect per cue, owned by the application and deleted once it has played or failed to
// load. An effect that never finishes loading stays silent; nothing waits for it.
void play_with_sound_effect(const std::filesystem::path& file) {
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) {
            effect->deleteLater();
        }
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error) {
            effect->deleteLater();
        }
    });
    effect->setSource(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
    effect->play();
}

std::function<void(const std::filesystem::path&)> system_playback() {
    static const bool has_audio_output = !QMediaDevices::audioOutputs().isEmpty();
    if (!has_audio_output) {
        return {};
    }
    return play_with_sound_effect;
}

#endif

}  // namespace

SoundOutput system_sound_output() {
    return {resource_path("assets/sounds"), system_playback(), ring_terminal_bell};
}

}  // namespace quorvane
