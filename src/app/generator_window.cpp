/*
 * Builds a form of six labelled entries above a text box and a button, and fills the box from the
 * entries on each click. The entries are known by index alone, so FIELD_LABELS, fields_ and the
 * member order of AdFields have to agree; generate() is where they meet. Data goes one way, from
 * the entries through compose_ad to the box, and edits made in the box are lost at the next click.
 */
#include "app/generator_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <string_view>

#include "app/ad_generator.h"
#include "app/qt_text.h"
#include "app/theme.h"

namespace quorvane {

namespace {

constexpr std::array<std::string_view, GeneratorWindow::FIELD_COUNT> FIELD_LABELS{
    "Marque", "Modèle", "Etat", "Accessoires", "Prix", "Commentaire",
};

constexpr int TEXT_BOX_LINES = 10;

std::string text_of(const QLineEdit* entry) {
    return to_utf8(entry->text());
}

}  // namespace

GeneratorWindow::GeneratorWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    // Closing destroys the window, so a plain pointer kept by its opener dangles afterwards; a
    // QPointer would become null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Générateur annonce"));
    resize(620, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < FIELD_LABELS.size(); ++i) {
        auto* label = new QLabel(to_qstring(FIELD_LABELS[i]), this);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(14, 8, 14, 2);
        layout->addWidget(label, 0, Qt::AlignLeft);

        fields_[i] = new QLineEdit(this);
        auto* entry_row = new QHBoxLayout;
        entry_row->setContentsMargins(14, 0, 14, 0);
        entry_row->addWidget(fields_[i]);
        layout->addLayout(entry_row);
    }

    text_box_ = new QPlainTextEdit(this);
    text_box_->setObjectName(style_role::GENERATOR_TEXT);
    text_box_->setMinimumHeight(QFontMetrics(text_box_->font()).lineSpacing() * TEXT_BOX_LINES);
    auto* text_row = new QHBoxLayout;
    text_row->setContentsMargins(14, 12, 14, 12);
    text_row->addWidget(text_box_);
    // The stretch of 1 sends extra height to the text box, since the rows above it have a stretch
    // of 0.
    layout->addLayout(text_row, 1);

    generate_button_ = new QPushButton(QStringLiteral("Générer annonce"), this);
    layout->addWidget(generate_button_, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    connect(generate_button_, &QPushButton::clicked, this, &GeneratorWindow::generate);
    auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    close_key->setContext(Qt::WindowShortcut);
}

void GeneratorWindow::generate() {
    // The members are filled by position: index 3 is the accessories, 4 the price and 5 the
    // comment. All are strings, so a changed order would still compile and put texts in the wrong
    // places.
    const AdFields fields{text_of(fields_[0]), text_of(fields_[1]), text_of(fields_[2]),
                          text_of(fields_[3]), text_of(fields_[4]), text_of(fields_[5])};
    text_box_->setPlainText(to_qstring(compose_ad(fields)));
}

}  // namespace quorvane
