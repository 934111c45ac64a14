/*
 * Tests how the configuration file is loaded, how its values are read as true or false, and how
 * the real program reacts to it. The first tests write bytes to a config.json in a temporary
 * folder and call load_config directly. The last two start the built program as a separate
 * process, with a controlled environment, and check its exit and its output. Texts are given as
 * raw bytes so that encoding errors can be written exactly.
 */
#include "app/app_config.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <fstream>

#include "app_test_support.h"

using quorvane::ConfigError;
using quorvane::is_truthy;
using quorvane::load_config;
using quorvane::testing::TemporaryFolder;

Q_DECLARE_METATYPE(std::string)

namespace {

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before a test reads them. Binary mode keeps line ends as given.
void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

class AppConfigTest : public QObject {
    Q_OBJECT

  private slots:
    void accepts_a_json_object_data();
    void accepts_a_json_object();
    void rejects_unusable_files_data();
    void rejects_unusable_files();
    void rejects_a_missing_file_or_a_folder();
    void truth_values_data();
    void truth_values();
    void program_stops_before_any_window_on_a_bad_file();
    void program_says_nothing_when_all_is_well();
};

void AppConfigTest::accepts_a_json_object_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<bool>("has_sounds_key");
    QTest::newRow("empty object") << std::string("{}") << false;
    QTest::newRow("shipped file") << std::string("{\n  \"sounds_enabled\": false\n}\n") << true;
    // The key holds a text instead of a boolean and the file still loads: load_config is not
    // expected to check the type of a value.
    QTest::newRow("other keys and UTF-8 text")
        << std::string("{\"thème\": \"sombre\", \"sounds_enabled\": \"oui\"}") << true;
}

void AppConfigTest::accepts_a_json_object() {
    QFETCH(std::string, bytes);
    QFETCH(bool, has_sounds_key);
    TemporaryFolder folder;
    write_file(folder.path() / "config.json", bytes);
    const nlohmann::json config = load_config(folder.path() / "config.json");
    QVERIFY(config.is_object());
    QCOMPARE(config.contains("sounds_enabled"), has_sounds_key);
}

// Each row pairs the bytes with a fragment that the error message must contain, so that a file
// refused for the wrong reason fails too.
void AppConfigTest::rejects_unusable_files_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<QString>("problem");
    // The mark is valid UTF-8 and an empty object follows it, so this row fails on the mark alone.
    QTest::newRow("byte-order mark")
        << std::string("\xEF\xBB\xBF{}") << "marque d'ordre des octets";
    // E9 is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence, which the quote after it
    // cannot continue.
    QTest::newRow("Latin-1 text") << std::string("{\"a\": \"caf\xE9\"}") << "UTF-8";
    QTest::newRow("invalid JSON") << std::string("{\"sounds_enabled\": tru}")
                                  << "n'est pas un JSON valide";
    QTest::newRow("empty file") << std::string() << "JSON";
    QTest::newRow("trailing garbage") << std::string("{} {}") << "JSON";
    // The number is well-formed JSON, but a double ends near 1.8e308. It must be refused rather
    // than loaded as infinity.
    QTest::newRow("number beyond a double")
        << std::string("{\"sounds_enabled\": 1e400}") << "n'est pas un JSON valide";
    QTest::newRow("array") << std::string("[true]") << "contient un tableau, pas un objet";
    QTest::newRow("text") << std::string("\"sounds_enabled\"") << "contient un texte, pas un objet";
    QTest::newRow("null") << std::string("null") << "pas un objet";
    QTest::newRow("number") << std::string("1") << "pas un objet";
}

void AppConfigTest::rejects_unusable_files() {
    QFETCH(std::string, bytes);
    QFETCH(QString, problem);
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "config.json";
    write_file(file, bytes);
    try {
        load_config(file);
        // Reached only when load_config did not throw. QFAIL records the failure and leaves the
        // function.
        QFAIL("the file was accepted");
    } catch (const ConfigError& error) {
        const QString message = QString::fromUtf8(error.what());
        // The message has to open with the path, name the problem and stay on one line, since the
        // program is expected to report it as a single line.
        QVERIFY2(message.startsWith(QString::fromStdString(file.string())), error.what());
        QVERIFY2(message.contains(problem), error.what());
        QVERIFY2(!message.contains('\n'), error.what());
    }
}

void AppConfigTest::rejects_a_missing_file_or_a_folder() {
    TemporaryFolder folder;
    QVERIFY_THROWS_EXCEPTION(ConfigError, load_config(folder.path() / "config.json"));
    // A folder now takes the very name that was missing above, so the second check covers a path
    // that exists but is not a file.
    std::filesystem::create_directory(folder.path() / "config.json");
    QVERIFY_THROWS_EXCEPTION(ConfigError, load_config(folder.path() / "config.json"));
}

// Zero, null, false and empty values count as false, and the other rows as true. The content of a
// text or container does not matter: "false" and "0" are non-empty texts and [false] has one
// element, so all three are true.
void AppConfigTest::truth_values_data() {
    QTest::addColumn<std::string>("json");
    QTest::addColumn<bool>("truth");
    QTest::newRow("false") << std::string("false") << false;
    QTest::newRow("null") << std::string("null") << false;
    QTest::newRow("zero") << std::string("0") << false;
    QTest::newRow("zero float") << std::string("0.0") << false;
    QTest::newRow("empty text") << std::string("\"\"") << false;
    QTest::newRow("empty array") << std::string("[]") << false;
    QTest::newRow("empty object") << std::string("{}") << false;
    QTest::newRow("true") << std::string("true") << true;
    QTest::newRow("negative number") << std::string("-1") << true;
    QTest::newRow("fraction") << std::string("0.5") << true;
    QTest::newRow("text false") << std::string("\"false\"") << true;
    QTest::newRow("text zero") << std::string("\"0\"") << true;
    QTest::newRow("array of false") << std::string("[false]") << true;
    QTest::newRow("object") << std::string("{\"a\": 0}") << true;
}

void AppConfigTest::truth_values() {
    QFETCH(std::string, json);
    QFETCH(bool, truth);
    // Parsing from JSON text gives each value the type it would have in a real file, such as 0 as
    // an integer and 0.0 as a float.
    QCOMPARE(is_truthy(nlohmann::json::parse(json)), truth);
}

// The real program beside a bad config.json: one line on standard error, a failure status.
void AppConfigTest::program_stops_before_any_window_on_a_bad_file() {
    TemporaryFolder folder;
    const std::filesystem::path program = folder.path() / "quorvane";
    // The program is copied so that the bad config.json can lie beside it without touching the
    // build folder.
    std::filesystem::copy_file(QUORVANE_PROGRAM, program);
    // The object after the byte-order mark is valid, so the mark is the only reason to stop.
    write_file(folder.path() / "config.json", "\xEF\xBB\xBF{\"sounds_enabled\": true}");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(program.string()), {});
    // Also fails if the program opens its window and keeps running, as it would then not finish
    // within the 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    // A crash can also leave a non-zero code, so a normal exit is checked first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    // One line, in French, and not a word from Qt about the environment (no
    // XDG_RUNTIME_DIR here).
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith("quorvane: "), qPrintable(lines[0]));
    // The path must be the one in the temporary folder, which shows that the program read the file
    // beside its own copy.
    QVERIFY2(lines[0].contains(QString::fromStdString((folder.path() / "config.json").string())),
             qPrintable(lines[0]));
    QVERIFY2(lines[0].contains("marque d'ordre des octets"), qPrintable(lines[0]));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

// The real program through its automatic first search, on a system without a runtime folder or
// a sound server: Qt's notes about them are not the user's business.
void AppConfigTest::program_says_nothing_when_all_is_well() {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    // Inherited logging rules could silence or add Qt messages and so change what this test sees.
    environment.remove("QT_LOGGING_RULES");
    // The offscreen platform lets the window open on a machine without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PULSE_SERVER", "unix:/nonexistent");
    // Every request fails at once on a closed local port.
    environment.insert("https_proxy", "http://127.0.0.1:1");
    environment.insert("HTTPS_PROXY", "http://127.0.0.1:1");
    process.setProcessEnvironment(environment);
    process.start(QUORVANE_PROGRAM, {});
    QVERIFY(process.waitForStarted(10000));
    // waitForFinished returns false on a timeout, so the negation requires the program to be still
    // running after three seconds. That wait also leaves time for unwanted messages to appear.
    QVERIFY(!process.waitForFinished(3000));  // it runs until its window is closed
    // The program does not end by itself, so it is killed. Its exit status therefore says nothing,
    // and only the error output is checked.
    process.kill();
    QVERIFY(process.waitForFinished(10000));
    // Comparing with an empty string, rather than testing for emptiness, makes a failure print the
    // unexpected text.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
}

// The test process itself makes no widgets, so it needs no GUI application object; the windows
// belong to the programs it starts.
QTEST_GUILESS_MAIN(AppConfigTest)
#include "app_config_test.moc"
