/*
 * Checks two URL rules with tables of inputs and expected results. listing_key reduces an ad's
 * address to a key in which differences that do not name another ad are gone, and
 * SearchEngine::_clean_redirect_url takes the target out of a redirect link. Each loop prints the
 * input URL on failure, so a new rule needs only a new row.
 */
#include "services/engine/listing_key.h"

#include <gtest/gtest.h>

#include "services/engine/search_engine.h"

namespace quorvane {
namespace {

// The query is cut before the slashes: "/itm/123/?hash=ab" becomes "/itm/123/" and then
// "/itm/123". A path that ends in .php, in either case, keeps its query; there the fragment goes
// first and then the slashes, so "counter=3/#x" ends as "counter=3".
TEST(ListingKey, CutsQueryAndTrailingSlashes) {
    const struct {
        const char* url;
        const char* key;
    } cases[] = {
        {"https://www.ebay.fr/itm/123/?hash=ab", "https://www.ebay.fr/itm/123"},
        {"https://www.ebay.fr/itm/123", "https://www.ebay.fr/itm/123"},
        {"https://www.ebay.fr/itm/123//", "https://www.ebay.fr/itm/123"},
        {"https://www.ebay.fr/itm/123#desc", "https://www.ebay.fr/itm/123#desc"},
        {"https://www.ebay.fr/ITM/123", "https://www.ebay.fr/ITM/123"},  // no case folding
        {"", ""},
        {"///", ""},
        // An ad named in the query of a script keeps its query, up to any fragment.
        {"https://swap.qth.com/view_ad.php?counter=1",
         "https://swap.qth.com/view_ad.php?counter=1"},
        {"https://swap.qth.com/VIEW_AD.PHP?counter=2#top",
         "https://swap.qth.com/VIEW_AD.PHP?counter=2"},
        {"https://swap.qth.com/view_ad.php?counter=3/#x",
         "https://swap.qth.com/view_ad.php?counter=3"},
        {"https://swap.qth.com/view_ad.php", "https://swap.qth.com/view_ad.php"},
        {"https://swap.qth.com/view_ad.phpx?counter=3", "https://swap.qth.com/view_ad.phpx"},
        {"https://swap.qth.com/a.php/?counter=3", "https://swap.qth.com/a.php"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listing_key(c.url), c.key) << c.url;
    }
    // These ads differ only in their query, so cutting it would give both the same key.
    EXPECT_NE(listing_key("https://swap.qth.com/view_ad.php?counter=1"),
              listing_key("https://swap.qth.com/view_ad.php?counter=2"));
}

// The first uddg field with a value wins, and without one the URL comes back unchanged. Decoding
// twice turns %2520 into %20 and then into a space, but the second pass leaves a plus sign alone:
// "a+b%2Bc" gives "a b+c". A byte that is not valid UTF-8 becomes U+FFFD.
TEST(CleanRedirectUrl, UnwrapsTheUddgFieldOnly) {
    const struct {
        const char* url;
        const char* cleaned;
    } cases[] = {
        {"https://duckduckgo.com/l/?uddg=https%3A%2F%2Fwww.subito.it%2Fa%2F1.htm&rut=x",
         "https://www.subito.it/a/1.htm"},
        {"https://d.com/l/?uddg=https%3A%2F%2Fx.it%2Fa%2520b",
         "https://x.it/a b"},  // decoded twice
        {"https://d.com/l/?uddg=https%3A%2F%2Fx.it%2F%3Fq%3Da+b%2Bc", "https://x.it/?q=a b+c"},
        {"https://d.com/l/?uddg=&x=1", "https://d.com/l/?uddg=&x=1"},
        {"https://d.com/l/?uddg=&uddg=https%3A%2F%2Fx.it", "https://x.it"},
        {"https://d.com/l/#?uddg=https%3A%2F%2Fx.it", "https://d.com/l/#?uddg=https%3A%2F%2Fx.it"},
        {"https://www.ebay.fr/itm/1?hash=2", "https://www.ebay.fr/itm/1?hash=2"},
        {"https://d.com/l/?uddg=%FF", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchEngine::_clean_redirect_url(c.url), c.cleaned) << c.url;
    }
}

}  // namespace
}  // namespace quorvane
