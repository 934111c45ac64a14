#include "app/sound_service.h"

#include <QTest>
#include <fstream>

#include "app_test_support.h"

using quorvane::SoundService;
using quorvane::testing::recording_sound_output;
using quorvane::testing::SoundLog;
using quorvane::testing::TemporaryFolder;

Q_DECLARE_METATYPE(std::string)

namespace {

const std::vector<std::string> CUE_FILES{"startup.wav", "click.wav", "success.wav", "alert.wav",
                                         "tab.wav"};

// The order of these calls is the order of events in the log, so the expected lists below must
// follow it. A cue added here also changes the count of five bells expected without playback.
void play_every_cue(SoundService& sound) {
    sound.startup();
    sound.click();
    sound.success();
    sound.alert();
    sound.tab();
}

// A sounds folder holding every cue file except `missing`.
void fill_sounds_folder(const std::filesystem::path& folder, const std::string& missing = {}) {
    for (const std::string& name : CUE_FILES) {
        if (name != missing) {
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete on disk before a service looks for it.
            std::ofstream(folder / name) << "RIFF";
        }
    }
}

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one named like it plus
// "_data", which supplies its rows. Renaming one of a pair without the other breaks that link.
class SoundServiceTest : public QObject {
    Q_OBJECT

  private slots:
    void each_cue_plays_its_own_file();
    void a_missing_file_rings_the_bell_for_that_cue_only();
    void without_playback_every_cue_rings_the_bell();
    void a_disabled_service_is_silent_data();
    void a_disabled_service_is_silent();
    void switching_takes_effect_at_the_next_cue();
    void construction_value_truth_data();
    void construction_value_truth();
    void a_failing_playback_is_silence();
};

void SoundServiceTest::each_cue_plays_its_own_file() {
    TemporaryFolder folder;
    fill_sounds_folder(folder.path());
    auto log = std::make_shared<SoundLog>();
    SoundService sound(true, recording_sound_output(log, folder.path()));
    play_every_cue(sound);
    QCOMPARE(log->events,
             (std::vector<std::string>{"play startup.wav", "play click.wav", "play success.wav",
                                       "play alert.wav", "play tab.wav"}));
}

void SoundServiceTest::a_missing_file_rings_the_bell_for_that_cue_only() {
    TemporaryFolder folder;
    // Click is the second cue played, so the bell is expected in second place while the other four
    // events stay as they were.
    fill_sounds_folder(folder.path(), "click.wav");
    auto log = std::make_shared<SoundLog>();
    SoundService sound(true, recording_sound_output(log, folder.path()));
    play_every_cue(sound);
    QCOMPARE(log->events, (std::vector<std::string>{"play startup.wav", "bell", "play success.wav",
                                                    "play alert.wav", "play tab.wav"}));
}

void SoundServiceTest::without_playback_every_cue_rings_the_bell() {
    TemporaryFolder folder;
    fill_sounds_folder(folder.path());
    auto log = std::make_shared<SoundLog>();
    // All files exist here, so the bells can only come from the missing playback, the third
    // argument.
    SoundService sound(true, recording_sound_output(log, folder.path(), false));
    play_every_cue(sound);
    QCOMPARE(log->events, std::vector<std::string>(5, "bell"));
}

// The last two rows are conditions under which an enabled service rings the bell, as the tests
// above show. An empty log there proves that disabling silences the bell as well as the files.
void SoundServiceTest::a_disabled_service_is_silent_data() {
    QTest::addColumn<bool>("files_exist");
    QTest::addColumn<bool>("playback");
    QTest::newRow("files and playback") << true << true;
    QTest::newRow("no files") << false << true;
    QTest::newRow("no playback") << true << false;
}

void SoundServiceTest::a_disabled_service_is_silent() {
    QFETCH(bool, files_exist);
    QFETCH(bool, playback);
    TemporaryFolder folder;
    if (files_exist) {
        fill_sounds_folder(folder.path());
    }
    auto log = std::make_shared<SoundLog>();
    SoundService sound(false, recording_sound_output(log, folder.path(), playback));
    play_every_cue(sound);
    QVERIFY(log->events.empty());
}

void SoundServiceTest::switching_takes_effect_at_the_next_cue() {
    TemporaryFolder folder;
    fill_sounds_folder(folder.path());
    auto log = std::make_shared<SoundLog>();
    SoundService sound(true, recording_sound_output(log, folder.path()));
    sound.click();
    sound.set_enabled(false);
    sound.click();
    // The log is never cleared: one entry after two clicks means the second, made while disabled,
    // added nothing and was not kept for later.
    QCOMPARE(log->events, std::vector<std::string>{"play click.wav"});
    sound.set_enabled(true);
    sound.tab();
    QCOMPARE(log->events.back(), "play tab.wav");
}

// The values are JSON source text, so the quotes belong to the value: "\"\"" parses to an empty
// JSON string.
void SoundServiceTest::construction_value_truth_data() {
    QTest::addColumn<std::string>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("non-empty text") << std::string("\"non\"") << true;
    QTest::newRow("empty text") << std::string("\"\"") << false;
    QTest::newRow("null") << std::string("null") << false;
    QTest::newRow("zero") << std::string("0") << false;
    // A list counts by having an element, not by what it holds: [0] enables although 0 alone does
    // not.
    QTest::newRow("list") << std::string("[0]") << true;
}

void SoundServiceTest::construction_value_truth() {
    QFETCH(std::string, value);
    QFETCH(bool, enabled);
    auto log = std::make_shared<SoundLog>();
    // The same value goes through the constructor and then the setter, which must agree on its
    // truth. No cue is played, so the content of the folder does not matter.
    SoundService sound(nlohmann::json::parse(value), recording_sound_output(log, "."));
    QCOMPARE(sound.is_enabled(), enabled);
    sound.set_enabled(nlohmann::json::parse(value));
    QCOMPARE(sound.is_enabled(), enabled);
}

void SoundServiceTest::a_failing_playback_is_silence() {
    TemporaryFolder folder;
    fill_sounds_folder(folder.path());
    auto log = std::make_shared<SoundLog>();
    quorvane::SoundOutput output = recording_sound_output(log, folder.path());
    // The replacement throws instead of logging, so an entry in the log could only be a bell. The
    // exception must also stay inside click(), or the test would not reach its check.
    output.play_file = [](const std::filesystem::path&) {
        throw std::runtime_error("no audio device");
    };
    SoundService sound(true, output);
    sound.click();
    QVERIFY(log->events.empty());  // no bell in place of a failed playback
}

QTEST_GUILESS_MAIN(SoundServiceTest)
#include "sound_service_test.moc"
