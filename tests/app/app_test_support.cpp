/*
 * Keeps test runs quiet, offline and free of leftovers: sound, network, message boxes and
 * temporary files each get a replacement that a test can inspect or that cleans up after itself.
 * Cues and boxes are appended in the order they occur, and the tests read the record afterwards.
 * The box closer works from a timer, so it needs a running event loop, which a blocking message
 * box provides itself.
 */
#include "app_test_support.h"

#include <QApplication>
#include <QDir>
#include <QUuid>
#include <algorithm>

namespace quorvane::testing {

std::size_t SoundLog::count(const std::string& event) const {
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

SoundOutput recording_sound_output(const std::shared_ptr<SoundLog>& log,
                                   const std::filesystem::path& sounds_dir, bool playback) {
    SoundOutput output;
    output.sounds_dir = sounds_dir;
    if (playback) {
        output.play_file = [log](const std::filesystem::path& file) {
            log->events.push_back("play " + file.filename().string());
        };
    }
    output.ring_bell = [log] { log->events.push_back("bell"); };
    return output;
}

EngineSettings offline_engine_settings() {
    EngineSettings settings;
    settings.http.proxy = "http://127.0.0.1:1";
    return settings;
}

MessageBoxCloser::MessageBoxCloser() {
    connect(&timer_, &QTimer::timeout, this, &MessageBoxCloser::close_open_box);
    timer_.start(10);
}

void MessageBoxCloser::close_open_box() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    // Recorded before done(), which ends the box's exec() and lets its owner destroy it.
    boxes_.push_back({box->icon(), box->windowTitle(), box->text(), box->textFormat()});
    box->done(QMessageBox::Ok);
}

TemporaryFolder::TemporaryFolder()
    : path_(std::filesystem::temp_directory_path() /
            ("quorvane-test-" + QUuid::createUuid().toString(QUuid::Id128).toStdString())) {
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload does not throw when removal fails; an exception leaving a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace quorvane::testing
