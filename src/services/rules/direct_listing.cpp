#include <algorithm>
#include <span>

#include "data/platforms.h"
#include "services/net/url.h"
#include "services/rules/acceptance.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

// A URL that holds any of these, anywhere, is never an ad link.
constexpr std::string_view BAD_URL_BITS[]{
    "/help",  "/contact", "/login",  "/signin",   "/privacy",   "/cookies",
    "/terms", "facebook", "twitter", "pinterest", "google.com",
};

bool contains_any(std::string_view text, std::span<const std::string_view> fragments) {
    for (std::string_view fragment : fragments) {
        if (text.find(fragment) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::span<const std::string_view> platform_domains(std::string_view platform) {
    const Platform* row = find_platform(platform);
    return row != nullptr ? used_entries(row->domains) : std::span<const std::string_view>();
}

bool likely_direct_listing(std::string_view platform, std::string_view url) {
    // The scheme is checked as written: "HTTPS://" does not count.
    if (!url.starts_with("http")) {
        return false;
    }
    // Most links are in lower case already.
    const bool lower_already = std::none_of(url.begin(), url.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
    });
    const std::string lowered_copy = lower_already ? std::string() : to_lower(url);
    const std::string_view lowered = lower_already ? url : lowered_copy;
    if (contains_any(lowered, BAD_URL_BITS)) {
        return false;
    }
    // An unknown label has no domains to check and no ad fragments to find.
    const Platform* row = find_platform(platform);
    if (row == nullptr) {
        return false;
    }
    // Lower case leaves the delimiters of the URL where they are: its host is the lowered host.
    const auto domains = used_entries(row->domains);
    if (!domains.empty() && !contains_any(host_part(lowered), domains)) {
        return false;
    }
    // The fragments are lower case already.
    return contains_any(lowered, used_entries(row->ad_url_fragments));
}

}  // namespace quorvane
