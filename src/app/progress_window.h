#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quorvane {

// The window shown while a search runs: always on top, fixed size, application-modal, and
// deaf to close requests and to Escape; it goes away only when its owner destroys it.
class ProgressWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int WIDTH = 460;
    static constexpr int HEIGHT = 160;

    ProgressWindow(const QString& message, QWidget* owner);

    void set_message(const QString& message);
    QLabel* message_label() const { return progress_text_; }
    QProgressBar* progress_bar() const { return progress_bar_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void _fit_message_height();

    QLabel* progress_text_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
};

}  // namespace quorvane
