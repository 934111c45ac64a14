#include "app/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/theme.h"

namespace quorvane {

namespace {

constexpr int MESSAGE_WRAP_WIDTH = 410;

QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

ProgressWindow::ProgressWindow(const QString& message, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Recherche en cours"));
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);

    auto* heading = plain_label(QStringLiteral("Recherche d'annonces en cours"), this);
    heading->setObjectName(style_role::PROGRESS_HEADING);
    layout->addSpacing(18);
    layout->addWidget(heading, 0, Qt::AlignLeft);
    layout->addSpacing(6);

    progress_text = plain_label(message, this);
    progress_text->setWordWrap(true);
    progress_text->setMaximumWidth(MESSAGE_WRAP_WIDTH);
    layout->addWidget(progress_text, 0, Qt::AlignLeft);
    layout->addSpacing(12);

    progress_bar_ = new QProgressBar(this);
    progress_bar_->setRange(0, 0);
    progress_bar_->setTextVisible(false);
    layout->addWidget(progress_bar_);
    layout->addSpacing(10);

    auto* note = plain_label(
        QStringLiteral("Mode Turbo : les plateformes sont interrogées en parallèle."), this);
    note->setObjectName(style_role::PROGRESS_NOTE);
    layout->addWidget(note, 0, Qt::AlignLeft);
    layout->addStretch(1);

    setFixedSize(WIDTH, HEIGHT);
}

void ProgressWindow::set_message(const QString& message) {
    progress_text->setText(message);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    // Escape, like every key, does nothing here.
    event->accept();
}

}  // namespace quorvane
