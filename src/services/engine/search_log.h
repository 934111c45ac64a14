#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {

using StatusEntries = std::vector<std::pair<std::string, std::string>>;
using LinkEntries = std::vector<std::pair<std::string, std::string>>;
// The HTTP status that each platform's own search page answered with, 0 when none came.
using PageStatuses = std::vector<std::pair<std::string, long>>;

// What a running search reports besides its listings: each platform's status, the error lines,
// the links it asked for and the HTTP status of each platform's search page. Safe to write from the
// platforms' threads and read from any.
class SearchLog {
  public:
    void clear();
    // Replaces the platform's status, or adds it after the others.
    void set_status(const std::string& platform, const std::string& status);
    void add_error(const std::string& line);
    void add_link(const std::string& label, const std::string& url);
    void add_page_status(const std::string& platform, long status);

    StatusEntries statuses() const;  // in the order the platforms first reported
    std::vector<std::string> errors() const;
    LinkEntries links() const;
    PageStatuses page_statuses() const;

  private:
    mutable std::mutex lock_;
    StatusEntries statuses_;
    std::vector<std::string> errors_;
    LinkEntries links_;
    PageStatuses page_statuses_;
};

}  // namespace quorvane
