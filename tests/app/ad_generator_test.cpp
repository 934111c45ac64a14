/*
 * Tests the sale advert text and the window that produces it. The table-driven test compares
 * compose_ad with whole expected texts, while the others drive GeneratorWindow through its fields,
 * button and text box. Each window gets a local owner widget, which deletes it when the test
 * function ends.
 */
#include "app/ad_generator.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/generator_window.h"

using quorvane::AdFields;
using quorvane::compose_ad;
using quorvane::GeneratorWindow;

// QTest::addColumn and QFETCH carry values as QVariant, which needs these types declared before
// the tests use them.
Q_DECLARE_METATYPE(AdFields)
Q_DECLARE_METATYPE(std::string)

class AdGeneratorTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once for
    // each row.
    void nine_lines_data();
    void nine_lines();
    void window_layout();
    void generating_replaces_the_text_box();
    void windows_are_independent();
};

void AdGeneratorTest::nine_lines_data() {
    QTest::addColumn<AdFields>("fields");
    QTest::addColumn<std::string>("text");
    QTest::newRow("all fields")
        << AdFields{"Yaesu", "FT-710", "très bon", "micro, câble", "900", "Peu servi."}
        << std::string(
               "Yaesu FT-710 - très bon\n"
               "\n"
               "Je vends ce matériel radio Yaesu FT-710, en état très bon.\n"
               "Accessoires fournis : micro, câble.\n"
               "Peu servi.\n"
               "\n"
               "Prix demandé : 900 €.\n"
               "Remise en main propre ou expédition possible selon accord.\n"
               "Annonce sérieuse, matériel radioamateur / CB.");
    // Empty fields drop no line or punctuation: the first line is still the space between the
    // first two fields followed by " - ". The empty last field leaves a blank line of its own, so
    // nine lines remain.
    QTest::newRow("all empty") << AdFields{}
                               << std::string(
                                      "  - \n"
                                      "\n"
                                      "Je vends ce matériel radio  , en état .\n"
                                      "Accessoires fournis : .\n"
                                      "\n"
                                      "\n"
                                      "Prix demandé :  €.\n"
                                      "Remise en main propre ou expédition possible selon accord.\n"
                                      "Annonce sérieuse, matériel radioamateur / CB.");
    // Fields go in untrimmed. The euro sign is added without looking at the price, so "650 €"
    // comes out as "650 € €.", and a last field of one space makes a line of one space.
    QTest::newRow("spaces kept, currency twice")
        << AdFields{" Icom", "IC-7300 ", "bon", "", "650 €", " "}
        << std::string(
               " Icom IC-7300  - bon\n"
               "\n"
               "Je vends ce matériel radio  Icom IC-7300 , en état bon.\n"
               "Accessoires fournis : .\n"
               " \n"
               "\n"
               "Prix demandé : 650 € €.\n"
               "Remise en main propre ou expédition possible selon accord.\n"
               "Annonce sérieuse, matériel radioamateur / CB.");
}

void AdGeneratorTest::nine_lines() {
    QFETCH(AdFields, fields);
    QFETCH(std::string, text);
    QCOMPARE(compose_ad(fields), text);
}

void AdGeneratorTest::window_layout() {
    QWidget owner;
    auto* window = new GeneratorWindow(&owner);
    QCOMPARE(window->windowTitle(), QString("Générateur annonce"));
    QCOMPARE(window->size(), QSize(620, 520));
    // A widget with a parent is normally embedded in it, so this checks that the window stays a
    // separate one.
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QCOMPARE(window->generate_button()->text(), QString("Générer annonce"));
    for (int i = 0; i < GeneratorWindow::FIELD_COUNT; ++i) {
        QVERIFY(window->field(i)->text().isEmpty());
    }
}

void AdGeneratorTest::generating_replaces_the_text_box() {
    QWidget owner;
    auto* window = new GeneratorWindow(&owner);
    // Needs at least FIELD_COUNT entries, in the order of the window's fields, as the loop indexes
    // it by field number.
    const QStringList typed{"Kenwood", "TS-590", "neuf", "aucun", "700", "Garantie"};
    for (int i = 0; i < GeneratorWindow::FIELD_COUNT; ++i) {
        window->field(i)->setText(typed[i]);
    }
    // A real click also tests that the button is connected, which calling generate() directly
    // would not.
    QTest::mouseClick(window->generate_button(), Qt::LeftButton);
    const QString first = window->text_box()->toPlainText();
    QVERIFY(first.startsWith("Kenwood TS-590 - neuf\n"));
    // Eight line breaks separate nine lines, with none after the last.
    QCOMPARE(first.count('\n'), 8);

    // The added line must be gone after the second click: generating overwrites the box rather
    // than adding to it, and leaves the typed fields alone.
    window->text_box()->appendPlainText("mes notes");
    QTest::mouseClick(window->generate_button(), Qt::LeftButton);
    QCOMPARE(window->text_box()->toPlainText(), first);
    QCOMPARE(window->field(0)->text(), QString("Kenwood"));
}

void AdGeneratorTest::windows_are_independent() {
    QWidget owner;
    auto* first = new GeneratorWindow(&owner);
    auto* second = new GeneratorWindow(&owner);
    // Only the first window is filled and generated, so text showing up in the second would mean
    // that they share state.
    first->field(0)->setText("Alinco");
    first->generate();
    QVERIFY(first->text_box()->toPlainText().startsWith("Alinco"));
    QVERIFY(second->text_box()->toPlainText().isEmpty());
    QVERIFY(second->field(0)->text().isEmpty());
}

// Creates the application object that widgets need before the tests run.
QTEST_MAIN(AdGeneratorTest)
#include "ad_generator_test.moc"
