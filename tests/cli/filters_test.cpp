/*
 * Turns argument lists into options with the real parser, then into a SearchRequest or a
 * PlatformQuery, and compares the whole struct with the expected one. An option that lands in the
 * wrong field, or a default that changes, therefore fails the comparison even though no check
 * names that field.
 */
#include "cli/filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"

namespace quorvane::cli {
namespace {

// A failed parse is recorded as a test failure with its status, and default options are returned
// so that the empty optional is not dereferenced.
Options parsed(const Command& command, const std::vector<std::string>& args) {
    int status = 0;
    auto options = Options::parse(args, command, status);
    EXPECT_TRUE(options) << "status " << status;
    return options ? *options : Options{};
}

TEST(Filters, EveryOptionReachesItsFieldAndAbsentOnesKeepTheDefaults) {
    SearchRequest defaults;
    // With no --zone the request says Monde; its other fields equal those of a default
    // SearchRequest.
    defaults.zone = "Monde";
    EXPECT_EQ(filters_from(parsed(SEARCH_COMMAND, {})), defaults);

    const SearchRequest given = filters_from(
        parsed(SEARCH_COMMAND,
               {"--query", "ft-710", "--brand", "Yaesu", "--zone", "Italie", "--platform", "Subito",
                "--type", "Transceiver HF", "--price-min", "100", "--price-max", "900"}));
    EXPECT_EQ(given, (SearchRequest{
                         "ft-710", "Yaesu", "Italie", "Subito", "Transceiver HF", 100, 900, {}}));
}

TEST(Filters, PageCommandsTakeTheTermsAsGiven) {
    EXPECT_EQ(platform_query_from(parsed(EXTRACT_COMMAND, {"--platform", "eBay", "--url",
                                                           "https://www.ebay.fr/", "page.html"})),
              (PlatformQuery{"eBay", "radioamateur occasion", "Monde", "Toutes", "Tous", 0}));
    EXPECT_EQ(platform_query_from(parsed(
                  ADPAGE_COMMAND,
                  {"--platform", "Subito", "--url", "https://www.subito.it/", "--terms", "yaesu",
                   "--zone", "France", "--brand", "Yaesu", "--type", "Micro", "page.html"})),
              (PlatformQuery{"Subito", "yaesu", "France", "Yaesu", "Micro", 0}));
}

}  // namespace
}  // namespace quorvane::cli
