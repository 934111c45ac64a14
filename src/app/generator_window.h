#pragma once

#include <QWidget>
#include <array>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvane {

// A window composing the text of a sale ad from six fields. Not modal; it belongs to the
// window given as parent and closes with it. Each window stands alone.
class GeneratorWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int FIELD_COUNT = 6;

    explicit GeneratorWindow(QWidget* owner);

    // Entries in the order "Marque", "Modèle", "Etat", "Accessoires", "Prix", "Commentaire".
    QLineEdit* field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
    QPlainTextEdit* text_box() const { return text_box_; }
    QPushButton* generate_button() const { return generate_button_; }

    // Replaces the text box's content with the ad made from the fields.
    void generate();

  private:
    std::array<QLineEdit*, FIELD_COUNT> fields_{};
    QPlainTextEdit* text_box_ = nullptr;
    QPushButton* generate_button_ = nullptr;
};

}  // namespace quorvane
