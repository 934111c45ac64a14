/*
 * Writes ad events, new ads and price drops, in the chosen format as each run delivers them. The
 * constructor writes what must come once, the CSV mark and header, and write then appends the
 * events of one run. Both flush, so a reader behind a pipe sees the output of a run without
 * waiting for the next. The stream is held by reference and must outlive the writer.
 */
#include "cli/event_output.h"

#include "cli/listing_formats.h"
#include "cli/listing_json.h"

namespace quorvane::cli {

namespace {

// Index of "Prix" in COLUMN_HEADINGS and in the row of a listing; it has to follow any change of
// the column order.
constexpr std::size_t PRICE_CELL = 4;

std::string price_text(std::int64_t price, const std::string& currency) {
    return std::to_string(price) + " " + currency;
}

}  // namespace

nlohmann::ordered_json event_json(const AdEvent& event) {
    nlohmann::ordered_json object = listing_json(event.listing);
    object["event"] = event_name(event.kind);
    // The key is left out for a new ad rather than set to null.
    if (event.kind == AdEventKind::price_drop) {
        object["previous_price"] = event.previous_price;
    }
    return object;
}

EventWriter::EventWriter(std::ostream& out, std::string format)
    : out_(out), format_(std::move(format)) {
    if (format_ == "csv") {
        std::vector<std::string_view> header(LISTING_FIELD_NAMES.begin(),
                                             LISTING_FIELD_NAMES.end());
        // Same order as the two cells that write adds after the listing's fields.
        header.insert(header.end(), {"event", "previous_price"});
        out_ << UTF8_BOM;
        write_csv_record(out_, header);
        out_.flush();
    }
}

void EventWriter::write(const std::vector<AdEvent>& events) {
    // Without this, a run without events would print a table of headings alone.
    if (events.empty()) {
        return;
    }
    if (format_ == "jsonl") {
        for (const AdEvent& event : events) {
            out_ << json_line(event_json(event)) << '\n';
        }
    } else if (format_ == "csv") {
        for (const AdEvent& event : events) {
            const auto fields = listing_fields(event.listing);
            // Kept in a named string because the record holds only views, which must stay valid
            // until it is written.
            const std::string previous = event.kind == AdEventKind::price_drop
                                             ? std::to_string(event.previous_price)
                                             : std::string();
            std::vector<std::string_view> record(fields.begin(), fields.end());
            record.insert(record.end(), {event_name(event.kind), previous});
            write_csv_record(out_, record);
        }
    } else {
        // The headings are repeated for each run, and the column widths are worked out from the
        // rows of that run only.
        std::vector<std::vector<std::string>> rows{{"Evénement"}};
        rows[0].insert(rows[0].end(), COLUMN_HEADINGS.begin(), COLUMN_HEADINGS.end());
        for (const AdEvent& event : events) {
            const bool drop = event.kind == AdEventKind::price_drop;
            auto cells = event.listing.as_row();
            if (drop) {
                cells[PRICE_CELL] += " (au lieu de " +
                                     price_text(event.previous_price, event.listing.currency) + ")";
            }
            std::vector<std::string> row{drop ? "Baisse" : "Nouveau"};
            row.insert(row.end(), cells.begin(), cells.end());
            rows.push_back(std::move(row));
        }
        write_padded_rows(out_, std::move(rows));
    }
    out_.flush();
}

}  // namespace quorvane::cli
