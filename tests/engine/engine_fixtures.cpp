/*
 * Builds the pages, routes and settings that engine tests feed to the fake web, and reads back
 * what was requested. Pages are joined from plain strings and become the body of a route; an array
 * of routes becomes a scenario. The settings then send an engine's requests to that web, whose log
 * can be filtered by host and path.
 */
#include "engine/engine_fixtures.h"

#include "services/net/url.h"

namespace quorvane::testing {

std::vector<std::string> urls_of(const std::vector<Listing>& listings) {
    std::vector<std::string> urls;
    for (const Listing& listing : listings) {
        urls.push_back(listing.url);
    }
    return urls;
}

std::string ad_item(const std::string& href, const std::string& title, int price) {
    // Nothing is escaped, so href and title must already be valid HTML.
    return "<li class=\"ad\"><a href=\"" + href + "\">" + title + "</a><p class=\"price\">" +
           std::to_string(price) + " €</p></li>\n";
}

std::string page(const std::string& body, const std::string& head) {
    return "<!DOCTYPE html><html><head>" + head + "</head><body>" + body + "</body></html>";
}

std::string index_page(const std::vector<std::string>& targets) {
    std::string body = "<div id=\"links\">";
    for (const std::string& target : targets) {
        // Encoding keeps a target's own "&" and "?" inside the uddg value; "&amp;" is the HTML
        // form of the "&" before rut.
        body += "<div class=\"result\"><a class=\"result__a\" href=\"//duckduckgo.com/l/?uddg=" +
                form_encode(target) + "&amp;rut=abc\">Résultat</a></div>\n";
    }
    return page(body + "</div>");
}

nlohmann::json scenario(nlohmann::json routes) {
    return {{"routes", std::move(routes)}};
}

nlohmann::json route(const std::string& host, const std::string& path, const std::string& body) {
    return {{"host", host}, {"path", path}, {"body", body}};
}

EngineSettings engine_settings(const FakeWeb& web) {
    EngineSettings settings;
    settings.http = web.http_settings();
    // A test can replace either pair afterwards, as the cancellation test does.
    settings.page_timeouts = {std::chrono::seconds(5), std::chrono::seconds(10)};
    settings.ad_timeouts = {std::chrono::seconds(5), std::chrono::seconds(10)};
    return settings;
}

std::vector<nlohmann::json> requests_to(const FakeWeb& web, const std::string& host,
                                        const std::string& path) {
    std::vector<nlohmann::json> found;
    for (const auto& request : web.requests()) {
        // An empty path matches every request to the host.
        if (request["host"] == host && (path.empty() || request["path"] == path)) {
            found.push_back(request);
        }
    }
    return found;
}

}  // namespace quorvane::testing
