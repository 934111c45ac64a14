#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

// The window shown while a search runs: always on top, of a fixed size that fits its message,
// application-modal, and deaf to close requests and to Escape; it goes away only when its
// owner destroys it. The button "Annuler la recherche" asks for the search to stop.
class ProgressWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int WIDTH = 460;
    static constexpr int HEIGHT = 160;  // the least height

    ProgressWindow(const QString& message, QWidget* owner);

    void set_message(const QString& message);
    QLabel* message_label() const { return progress_text_; }
    QProgressBar* progress_bar() const { return progress_bar_; }
    QPushButton* cancel_button() const { return cancel_button_; }

  signals:
    void cancel_requested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void _fit_message_height();
    void _fit_height();

    QLabel* progress_text_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};

}  // namespace quorvane
