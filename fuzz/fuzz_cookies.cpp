// Set-Cookie lines from several hosts, read by libcurl as a transfer does, into the jar.
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "services/net/cookie_jar.h"

using quorvane::fuzz::require;

namespace {

constexpr std::array<std::string_view, 5> HOSTS{"www.ebay.fr", "www.leboncoin.fr", "ads.example",
                                                "tracker.example", "html.duckduckgo.com"};

// curl allocates the list and leaves it to the caller to free, so the lines are copied out first.
// A null list gives an empty result.
std::vector<std::string> cookie_lines_of(CURL* easy) {
    curl_slist* list = nullptr;
    curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list);
    std::vector<std::string> lines;
    for (const curl_slist* item = list; item != nullptr; item = item->next) {
        lines.emplace_back(item->data);
    }
    curl_slist_free_all(list);
    return lines;
}

}  // namespace

// Each input line is one Set-Cookie value; its first byte picks the host that sends it, and
// each host's lines form one transfer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::vector<std::string>, HOSTS.size()> sent;
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        end = end == std::string_view::npos ? input.size() : end;
        const std::string_view line = input.substr(start, end - start);
        // Lines go to curl as C strings, which a NUL byte would cut short, so such lines are left
        // out.
        if (!line.empty() && line.find('\0') == std::string_view::npos) {
            sent[static_cast<unsigned char>(line[0]) % HOSTS.size()].emplace_back(line.substr(1));
        }
        start = end + 1;
    }
    quorvane::CookieJar jar;
    // In the second round the same headers meet a jar already filled by all the hosts, so
    // replacing cookies is tried as well as adding them.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t host = 0; host < HOSTS.size(); ++host) {
            CURL* const easy = curl_easy_init();
            const std::string url = "https://" + std::string(HOSTS[host]) + "/";
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            // Setting this option turns on the handle's cookie engine, which the lines below feed.
            curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
            // The snapshot has two uses: it loads the handle, and it is the state that
            // apply_changes gets beside the handle's final list. The jar must not change in
            // between.
            const std::vector<std::string> before = jar.lines();
            for (const std::string& line : before) {
                curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
            }
            // Sent after the jar's cookies are loaded, so a header can replace or expire one of
            // them. Searching for "omain=" matches both "Domain=" and "domain=".
            for (const std::string& value : sent[host]) {
                // A header without a domain is the sending host's.
                const std::string header = "Set-Cookie: " + value +
                                           (value.find("omain=") == std::string::npos
                                                ? "; domain=" + std::string(HOSTS[host])
                                                : "");
                curl_easy_setopt(easy, CURLOPT_COOKIELIST, header.c_str());
            }
            jar.apply_changes(before, cookie_lines_of(easy));
            curl_easy_cleanup(easy);
        }
    }
    const std::vector<std::string> lines = jar.lines();
    require(lines.size() <= quorvane::CookieJar::MAX_COOKIES, "the jar keeps its bound");
    for (const std::string& line : lines) {
        // Lines are in the Netscape cookie file format, whose seven fields are separated by six
        // tabs.
        require(std::count(line.begin(), line.end(), '\t') == 6, "a cookie line has seven fields");
    }
    return 0;
}
