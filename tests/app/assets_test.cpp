/*
 * Checks the shipped icon and sound files straight from the source tree, whose path is the macro
 * QUORVANE_SOURCE_DIR. The icon is walked image by image, and each cue is a data row whose WAVE
 * header is checked at fixed offsets.
 */
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

// The shipped icon and cues as Qt and the sound systems will read them.
class AssetsTest : public QObject {
    Q_OBJECT

  private slots:
    void icon_has_every_size();
    void cues_are_pcm_wave_files_data();
    void cues_are_pcm_wave_files();
};

void AssetsTest::icon_has_every_size() {
    QImageReader reader(QUORVANE_SOURCE_DIR "/assets/icons/quorvane.ico");
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 3);
    QList<int> sizes;
    // The first image is current without a jump, so the loop reads before it moves on.
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QVERIFY(image.hasAlphaChannel());
        sizes << image.width();
    } while (reader.jumpToNextImage());
    QCOMPARE(sizes, (QList<int>{16, 32, 48}));
}

void AssetsTest::cues_are_pcm_wave_files_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"startup.wav", "click.wav", "success.wav", "alert.wav", "tab.wav"}) {
        QTest::newRow(name) << QString(name);
    }
}

void AssetsTest::cues_are_pcm_wave_files() {
    QFETCH(QString, name);
    QFile file(QUORVANE_SOURCE_DIR "/assets/sounds/" + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A plain PCM header takes 44 bytes; the check also keeps at(20) below in range.
    QVERIFY(bytes.size() > 44);
    QCOMPARE(bytes.mid(0, 4), QByteArray("RIFF"));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(bytes.at(20), char(1));  // PCM
    const auto riff_size = qFromLittleEndian<quint32>(bytes.constData() + 4);
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together: a file of 1044
    // bytes stores 1036.
    QCOMPARE(qsizetype(riff_size) + 8, bytes.size());
}

QTEST_GUILESS_MAIN(AssetsTest)
#include "assets_test.moc"
