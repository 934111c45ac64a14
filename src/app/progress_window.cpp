#include "app/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/theme.h"
#include "app/widgets.h"

namespace quorvane {

namespace {

constexpr int MESSAGE_WRAP_WIDTH = 410;

}  // namespace

ProgressWindow::ProgressWindow(const QString& message, QWidget* owner)
    // A dialog, not a plain window, so that the window manager is told whose it is: it stays
    // above the main window and is minimised and restored with it. No buttons of its own.
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Recherche en cours"));
    setWindowModality(Qt::ApplicationModal);

    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);

    auto* heading = plain_label(QStringLiteral("Recherche d'annonces en cours"),
                                style_role::PROGRESS_HEADING, contents);
    layout->addSpacing(18);
    layout->addWidget(heading, 0, Qt::AlignLeft);
    layout->addSpacing(6);

    progress_text_ = plain_label(message, nullptr, contents);
    progress_text_->setWordWrap(true);
    progress_text_->setFixedWidth(MESSAGE_WRAP_WIDTH);
    _fit_message_height();
    layout->addWidget(progress_text_, 0, Qt::AlignLeft);
    layout->addSpacing(12);

    progress_bar_ = new QProgressBar(contents);
    progress_bar_->setRange(0, 0);
    progress_bar_->setTextVisible(false);
    layout->addWidget(progress_bar_);
    layout->addSpacing(10);

    auto* note =
        plain_label(QStringLiteral("Mode Turbo : les plateformes sont interrogées en parallèle."),
                    style_role::PROGRESS_NOTE, contents);
    layout->addWidget(note, 0, Qt::AlignLeft);
    layout->addSpacing(8);

    cancel_button_ = new QPushButton(QStringLiteral("Annuler la recherche"), contents);
    connect(cancel_button_, &QPushButton::clicked, this, [this] {
        cancel_button_->setEnabled(false);
        cancel_button_->setText(QStringLiteral("Annulation en cours..."));
        emit cancel_requested();
    });
    layout->addWidget(cancel_button_, 0, Qt::AlignRight);
    layout->addSpacing(10);
    layout->addStretch(1);

    auto* window_layout = new QVBoxLayout(this);
    window_layout->setContentsMargins(0, 0, 0, 0);
    window_layout->addWidget(contents);
    _fit_height();
}

void ProgressWindow::set_message(const QString& message) {
    progress_text_->setText(message);
    _fit_message_height();
    _fit_height();
}

// The label takes the height of all its wrapped lines, so the layout never squeezes it.
void ProgressWindow::_fit_message_height() {
    progress_text_->setFixedHeight(progress_text_->heightForWidth(MESSAGE_WRAP_WIDTH));
}

// Fixed width; as tall as its contents, and never shorter than HEIGHT.
void ProgressWindow::_fit_height() {
    layout()->activate();
    setFixedSize(WIDTH, std::max(HEIGHT, layout()->sizeHint().height()));
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    // Escape, like every key, does nothing here.
    event->accept();
}

}  // namespace quorvane
