#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/sound_output.h"
#include "services/engine/search_engine.h"

namespace quorvane::testing {

// What the cues of a SoundService did: "play <file name>" or "bell", in order.
struct SoundLog {
    std::vector<std::string> events;
    std::size_t count(const std::string& event) const;
};

// A sound output that records instead of sounding. With `playback` false it behaves as a
// system without WAV playback.
SoundOutput recording_sound_output(const std::shared_ptr<SoundLog>& log,
                                   const std::filesystem::path& sounds_dir, bool playback = true);

// Settings whose requests all fail at once on a closed local port: no test reaches the
// internet, not even the automatic first search of a window.
EngineSettings offline_engine_settings();

// One message box as the user saw it.
struct SeenBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    Qt::TextFormat format;
};

// While it lives, closes every modal message box that opens and records it.
class MessageBoxCloser : public QObject {
    Q_OBJECT

  public:
    MessageBoxCloser();
    const std::vector<SeenBox>& boxes() const { return boxes_; }

  private:
    void close_open_box();

    QTimer timer_;
    std::vector<SeenBox> boxes_;
};

// A fresh empty folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace quorvane::testing
