/*
 * Installs Qt's French translation into the running application, then builds a button box, a
 * message box and a line edit's context menu and reads back the texts Qt itself gave them.
 */
#include "app/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

class QtTranslationsTest : public QObject {
    Q_OBJECT

  private slots:
    void standard_texts_of_qt_are_french();
};

// Qt's own texts, whatever the language of the system the test runs on (C here, most often).
void QtTranslationsTest::standard_texts_of_qt_are_french() {
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm");
    // QSKIP leaves the test at once, so a machine without the file reports a skip, not a failure.
    if (!QFileInfo::exists(file)) {
        QSKIP("Qt's French translation is not installed (qt6-translations-l10n)");
    }
    QVERIFY(quorvane::install_qt_translations(*qApp));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorvane"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Non"));
    QLineEdit field;
    // The caller owns this menu; declared after the field, it is destroyed before it.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QString actions;  // each text followed by its shortcut
    for (const QAction* action : menu->actions()) {
        actions += action->text() + QLatin1Char('\n');
    }
    // Searches for a substring because a shortcut may follow the words; a failure prints the
    // collected texts.
    QVERIFY2(actions.contains(QStringLiteral("Tout sélectionner")), qPrintable(actions));
}

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
