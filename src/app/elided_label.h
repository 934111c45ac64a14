#pragma once

#include <QLabel>

namespace quorvane {

// A one-line plain-text label that, when narrower than its text, shows the text cut with "…"
// and offers the whole of it as its tooltip. text() is always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString displayed_text() const;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvane
