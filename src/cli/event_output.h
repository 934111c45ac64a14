#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "services/store/store.h"

namespace quorvane::cli {

// An event as one JSON object: the listing's twelve fields, then "event" ("new" or
// "price_drop") and, for a drop, "previous_price".
nlohmann::ordered_json event_json(const AdEvent& event);

// Writes the events of each run as they come, in one of the formats of search:
// - jsonl: one event_json line per event;
// - csv: as search writes it, with a header once (the twelve fields, event, previous_price),
//   then one record per event;
// - table: per run, the results table with a first column "Evénement" ("Nouveau" or "Baisse")
//   and, for a drop, the price cell "450 € (au lieu de 520 €)".
class EventWriter {
  public:
    // `format` is one of "jsonl", "csv", "table".
    EventWriter(std::ostream& out, std::string format);
    void write(const std::vector<AdEvent>& events);

  private:
    std::ostream& out_;
    std::string format_;
};

}  // namespace quorvane::cli
