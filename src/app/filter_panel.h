#pragma once

#include <QFrame>
#include <QString>
#include <cstdint>
#include <optional>

#include "services/engine/search_request.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace quorvane {

// What a price field holds: a bound, or none; `readable` is false for a text that is neither
// empty nor a price, which then sets no bound.
struct PriceReading {
    std::optional<std::int64_t> bound;
    bool readable = true;
};

// The property that marks a price field whose text cannot be read; the style sheet shows it.
inline constexpr const char* UNREADABLE_PROPERTY = "unreadable";

// The filter panel at the left of the main window: the seven filter fields, "Rechercher",
// "Réinitialiser filtres", the sound switch and the quick brands. It turns its fields into a
// SearchRequest and says through its signals what the user asked for; it starts nothing.
class FilterPanel : public QFrame {
    Q_OBJECT

  public:
    static constexpr int WIDTH = 245;

    // The filter inputs, each holding its filter value.
    struct Fields {
        QLineEdit* query = nullptr;
        QComboBox* brand = nullptr;
        QComboBox* type_filter = nullptr;
        QComboBox* zone = nullptr;
        QComboBox* platform = nullptr;
        QLineEdit* price_min = nullptr;
        QLineEdit* price_max = nullptr;
    };

    explicit FilterPanel(QWidget* parent = nullptr);

    // The filters as they stand: texts as typed, prices read by price_bound.
    SearchRequest request() const;
    // Puts every field back to its initial value; starts nothing.
    void reset();
    // Puts the brand into both "Marque" and "Recherche"; starts nothing.
    void set_quick_brand(const QString& brand);

    const Fields& fields() const { return fields_; }
    QCheckBox* sound_check_box() const { return sound_check_box_; }

    // A price field's text as users write it: every "€" removed, white space trimmed, then a
    // whole number with an optional sign, its thousands maybe set apart by spaces or dots
    // ("1 000", "1.000", "1 000 €").
    static PriceReading read_price(const QString& text);
    static std::optional<std::int64_t> price_bound(const QString& text);

  signals:
    // "Rechercher" or a value chosen from a drop-down list.
    void search_requested();
    void reset_requested();
    void quick_brand_requested(const QString& brand);
    void sound_toggled(bool enabled);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* _entry(QVBoxLayout* parent, const QString& caption);
    // Shows the field red, with a tooltip, while its text cannot be read.
    void _watch_price(QLineEdit* entry);
    QComboBox* _combo(QVBoxLayout* parent, const QString& caption, const QStringList& choices);

    Fields fields_;
    QCheckBox* sound_check_box_ = nullptr;
};

}  // namespace quorvane
