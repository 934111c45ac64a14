/*
 * Pins the behaviour of the URL helpers with tables of literal inputs and expected texts, plus one
 * randomized comparison. Most tests loop over a table with non-fatal checks that print the input,
 * so one wrong row does not hide the rows after it. The cases cover malformed input as much as
 * valid input: a broken URL gives an empty part or stays as written. The query tests build on one
 * another, since the expected results for query_field are computed from query_fields, whose own
 * results are fixed by literals just before.
 */
#include "services/net/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

// The views point at string literals, which live as long as the program, so a row owns nothing. A
// row built from a temporary std::string would dangle.
struct Resolution {
    std::string_view base;
    std::string_view reference;
    std::string_view expected;
};

// Has a path parameter, a query and three path segments, so a row shows which parts a reference
// replaces: "g" drops the whole last segment "d;p" and the query, "?y" keeps the path, and "#s"
// keeps path and query.
constexpr std::string_view RFC_BASE = "http://a/b/c/d;p?q";

// RFC 3986 section 5.4, then the shapes of links found on result pages.
const Resolution RESOLUTIONS[] = {
    {RFC_BASE, "g:h", "g:h"},
    {RFC_BASE, "g", "http://a/b/c/g"},
    {RFC_BASE, "./g", "http://a/b/c/g"},
    {RFC_BASE, "g/", "http://a/b/c/g/"},
    {RFC_BASE, "/g", "http://a/g"},
    {RFC_BASE, "//g", "http://g"},
    {RFC_BASE, "?y", "http://a/b/c/d;p?y"},
    {RFC_BASE, "g?y", "http://a/b/c/g?y"},
    {RFC_BASE, "#s", "http://a/b/c/d;p?q#s"},
    {RFC_BASE, "g#s", "http://a/b/c/g#s"},
    {RFC_BASE, "g?y#s", "http://a/b/c/g?y#s"},
    {RFC_BASE, ";x", "http://a/b/c/;x"},
    {RFC_BASE, "g;x", "http://a/b/c/g;x"},
    {RFC_BASE, "g;x?y#s", "http://a/b/c/g;x?y#s"},
    {RFC_BASE, "", "http://a/b/c/d;p?q"},
    {RFC_BASE, ".", "http://a/b/c/"},
    {RFC_BASE, "./", "http://a/b/c/"},
    {RFC_BASE, "..", "http://a/b/"},
    {RFC_BASE, "../", "http://a/b/"},
    {RFC_BASE, "../g", "http://a/b/g"},
    {RFC_BASE, "../..", "http://a/"},
    {RFC_BASE, "../../", "http://a/"},
    {RFC_BASE, "../../g", "http://a/g"},
    {RFC_BASE, "../../../g", "http://a/g"},
    {RFC_BASE, "../../../../g", "http://a/g"},
    {RFC_BASE, "/./g", "http://a/g"},
    {RFC_BASE, "/../g", "http://a/g"},
    {RFC_BASE, "g.", "http://a/b/c/g."},
    {RFC_BASE, ".g", "http://a/b/c/.g"},
    {RFC_BASE, "g..", "http://a/b/c/g.."},
    {RFC_BASE, "..g", "http://a/b/c/..g"},
    {RFC_BASE, "./../g", "http://a/b/g"},
    {RFC_BASE, "./g/.", "http://a/b/c/g/"},
    {RFC_BASE, "g/./h", "http://a/b/c/g/h"},
    {RFC_BASE, "g/../h", "http://a/b/c/h"},
    {RFC_BASE, "g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {RFC_BASE, "g;x=1/../y", "http://a/b/c/y"},
    {RFC_BASE, "g?y/./x", "http://a/b/c/g?y/./x"},
    {RFC_BASE, "g?y/../x", "http://a/b/c/g?y/../x"},
    {RFC_BASE, "g#s/./x", "http://a/b/c/g#s/./x"},
    {RFC_BASE, "g#s/../x", "http://a/b/c/g#s/../x"},
    {RFC_BASE, "http:g", "http:g"},
    {"https://www.subito.it/annunci-italia/vendita/usato/?q=ft+817",
     "//www.subito.it/audio-video/yaesu-ft-817-roma-1.htm",
     "https://www.subito.it/audio-video/yaesu-ft-817-roma-1.htm"},
    {"https://www.leboncoin.fr/recherche?text=icom", "",
     "https://www.leboncoin.fr/recherche?text=icom"},
    {"https://www.leboncoin.fr/recherche?text=icom#top", "",
     "https://www.leboncoin.fr/recherche?text=icom"},
    {"https://www.leboncoin.fr/recherche?text=icom", "#photos",
     "https://www.leboncoin.fr/recherche?text=icom#photos"},
    {"https://www.ebay.fr/sch/i.html?_nkw=icom", "mailto:vendeur@example.org",
     "mailto:vendeur@example.org"},
    {"https://www.ebay.fr/sch/i.html?_nkw=icom", "javascript:void(0)", "javascript:void(0)"},
    {"https://www.ebay.fr/sch/i.html", "HTTPS://WWW.EBAY.DE/ITM/1", "HTTPS://WWW.EBAY.DE/ITM/1"},
    {"https://www.ebay.fr/sch/i.html", "https://www.ebay.de/itm/../itm/1",
     "https://www.ebay.de/itm/1"},
    {"https://hamads.com", "ads/42", "https://hamads.com/ads/42"},
    {"https://www.ebay.fr/sch/i.html", "https://[www.ebay.de/itm/1", "https://[www.ebay.de/itm/1"},
    {"https://[::1/sch/i.html", "../itm/1", "https://[::1/itm/1"},
    {"not a url", "also not", "also not"},
};

// Takes "../g" as an example: the base path /b/c/d;p loses its last segment and becomes /b/c/,
// ".." removes c/, and the result is /b/g. A ".." beyond the root is dropped, so "../../../../g"
// still gives /g. Dots after "?" or "#" are plain text. An empty reference returns the base
// without its fragment, and a base without a scheme leaves the reference as written.
TEST(ResolveUrl, FollowsRfc3986) {
    for (const Resolution& resolution : RESOLUTIONS) {
        EXPECT_EQ(resolve_url(resolution.base, resolution.reference), resolution.expected)
            << "base " << resolution.base << ", reference " << resolution.reference;
    }
}

// The authority runs from after "//" to the first "/", "?" or "#", or to the end. User info and
// port stay in it, so a caller who compares host names must allow for "user:pw@" and ":8443". An
// unclosed "[" is kept, and a URL with a single slash after the scheme has no authority, hence the
// empty result.
TEST(HostPart, IsTheAuthorityAsWritten) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://www.ebay.de/itm/123", "www.ebay.de"},
        {"https://user:pw@www.ebay.de:8443/itm/123", "user:pw@www.ebay.de:8443"},
        {"https://www.ebay.de?q=1", "www.ebay.de"},
        {"https://www.ebay.de#top", "www.ebay.de"},
        {"https://www.ebay.de", "www.ebay.de"},
        {"https://[www.ebay.de/itm/1", "[www.ebay.de"},
        {"https:/www.ebay.de/itm/1", ""},
        {"mailto:someone@ebay.de", ""},
        {"/itm/123", ""},
        {"", ""},
    };
    for (const auto& [url, host] : cases) {
        EXPECT_EQ(host_part(url), host) << url;
    }
}

// A colon ends a scheme only if a name stands before it: in "/a:b" the slash comes first, and in
// ":nothing" the name is empty. Lower-casing the result lets callers compare it with a literal
// such as "https".
TEST(UrlScheme, IsLowerCasedOrEmpty) {
    EXPECT_EQ(url_scheme("HTTPS://www.ebay.de/"), "https");
    EXPECT_EQ(url_scheme("javascript:void(0)"), "javascript");
    EXPECT_EQ(url_scheme("//www.ebay.de/"), "");
    EXPECT_EQ(url_scheme("/a:b"), "");
    EXPECT_EQ(url_scheme(":nothing"), "");
}

// Escaping works on UTF-8 bytes, not on characters: é is the two bytes C3 A9 and becomes %C3%A9, €
// takes three escapes. As a space becomes "+", a literal "+" has to become %2B, or decoding the
// form would turn it into a space.
TEST(FormEncode, EncodesEveryByteButUnreservedOnes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"radioamateur occasion", "radioamateur+occasion"},
        {"Récepteur SDR", "R%C3%A9cepteur+SDR"},
        {"VHF/UHF", "VHF%2FUHF"},
        {"Lincoln II+", "Lincoln+II%2B"},
        {"a_b.c-d~e", "a_b.c-d~e"},
        {"prix € (site:ebay.fr", "prix+%E2%82%AC+%28site%3Aebay.fr"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(form_encode(text), encoded) << text;
    }
}

TEST(RequestUrl, EscapesWhatBrowsersEscapeBeforeSending) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://www.ebay.fr/itm/42", "https://www.ebay.fr/itm/42"},
        {"https://www.subito.it/a/yaesu ft 1.htm?q=a b#top x",
         "https://www.subito.it/a/yaesu%20ft%201.htm?q=a%20b#top%20x"},
        {"https://h.example/récepteur?prix=€", "https://h.example/r%C3%A9cepteur?prix=%E2%82%AC"},
        {"https://h.example/a\tb\x7F\"<>`", "https://h.example/a%09b%7F%22%3C%3E%60"},
        // ^ { } are escaped in the path only; | stays, as do escapes already made.
        {"https://h.example/{x}^|?{y}^|", "https://h.example/%7Bx%7D%5E|?{y}^|"},
        {"https://h.example/a%20b?c=%zz", "https://h.example/a%20b?c=%zz"},
        // The authority stays as written.
        {"https://us er@hé.example:8443/p q", "https://us er@hé.example:8443/p%20q"},
        {"https://h.example", "https://h.example"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(request_url(url), expected) << url;
        // Feeding the result back must change nothing. This holds only because "%" is left alone:
        // were it escaped, a%20b would become a%2520b on the second pass and name another
        // resource.
        EXPECT_EQ(request_url(expected), expected) << expected;
    }
}

// A "%" counts as an escape only with two hex digits after it, in either case; otherwise it stays
// in the text, as in "100%" and "%zz%4".
TEST(PercentDecode, DecodesValidEscapesOnly) {
    EXPECT_EQ(percent_decode("https%3A%2F%2Fwww.ebay.de%2Fitm%2F1"), "https://www.ebay.de/itm/1");
    // "+" stays a plus here, while form_decode below reads it as a space. Swapping the two
    // functions would corrupt text that holds a plus.
    EXPECT_EQ(percent_decode("a+b%2B"), "a+b+");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("%C3%A9%e2%82%ac"), "é€");
    // E9 is é in Latin-1 but an incomplete sequence in UTF-8, so it is replaced by U+FFFD, the
    // bytes EF BF BD, and the result remains valid UTF-8.
    EXPECT_EQ(percent_decode("caf%E9"), "caf\xEF\xBF\xBD");
    EXPECT_EQ(form_decode("a+b%2B%20c"), "a b+ c");
}

TEST(QueryFields, SplitsAndFormDecodesTheQuery) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(query_fields(
                  "https://html.duckduckgo.com/l/?uddg=https%3A%2F%2Fwww.ebay.de%2Fitm%2F1&rut=x"),
              (Fields{{"uddg", "https://www.ebay.de/itm/1"}, {"rut", "x"}}));
    // Traces the splitting rules: "flag" has no "=" and "empty=" has no value, so both are left
    // out; "=v" is kept under an empty name; "k=1=2" splits at its first "=". The fragment is cut
    // off first, so z=9 is not a field.
    EXPECT_EQ(query_fields("https://x/?a+b=c+d&flag&empty=&=v&k=1=2#frag?z=9"),
              (Fields{{"a b", "c d"}, {"", "v"}, {"k", "1=2"}}));
    // The "?" comes after "#", so it belongs to the fragment and the URL has no query.
    EXPECT_EQ(query_fields("https://x/page#part?a=1"), Fields{});
    EXPECT_EQ(query_fields("https://x/page"), Fields{});
    EXPECT_EQ(query_fields("https://x/?&&"), Fields{});
}

// The value holds "a%2520b%2Bc+d". The first decoding gives "a%20b+c d", the second turns %20 into
// a space and leaves the plus, which gives "a b+c d".
TEST(QueryFields, ValuesDecodedTwiceTurnDoubleEscapesIntoText) {
    const auto fields =
        query_fields("https://x/l/?uddg=https%3A%2F%2Fwww.ebay.de%2Fitm%2Fa%2520b%2Bc+d");
    // Fatal, because reading fields[0] from an empty result would be undefined behaviour.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(percent_decode(fields[0].second), "https://www.ebay.de/itm/a b+c d");
}

// The value of one field, whose names are decoded only where they could decode to the name
// asked for, is the first that the whole decoding gives for it.
TEST(QueryField, IsTheFirstOfTheDecodedFieldsOfThatName) {
    // Chosen so that random joins often come close to "uddg": %64 is d and %75 is u, so two pieces
    // spell the name through escapes, and "ud" followed by "dg" forms it across pieces. "ud+dg"
    // decodes to "ud dg" and must not match. Cut-off escapes and the stray byte %FF test names and
    // values that do not decode cleanly.
    const std::vector<std::string> pieces{
        "uddg=", "&uddg=", "&u%64dg=", "&%75ddg=", "&ud+dg=", "uddg", "ud", "dg",
        "%64",   "%2B",    "+",        "%",        "%4",      "%FF",  "é",  "=",
        "&",     "&",      "#",        "?",        "x",       "1"};
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    int found = 0;
    for (int i = 0; i < 20000; ++i) {
        // About a quarter of the URLs start without a query, so they have one only if a "?" piece
        // is drawn before any "#".
        std::string url = random() % 4 == 0 ? "https://x/l" : "https://x/l/?";
        for (int n = length(random); n > 0; --n) {
            url += pieces[piece(random)];
        }
        // Stays empty when no field has the name, which differs from a field found with some
        // value.
        std::optional<std::string> expected;
        for (const auto& [name, value] : query_fields(url)) {
            if (name == "uddg") {
                expected = value;
                break;
            }
        }
        // Fatal, so that one defect stops at the first failing URL and does not print thousands.
        ASSERT_EQ(query_field(url, "uddg"), expected) << url;
        found += expected ? 1 : 0;
    }
    // Guards the test itself: if the pieces seldom formed the name, both sides would agree on
    // "nothing found" and the loop would prove little.
    EXPECT_GT(found, 1000);
}

}  // namespace
}  // namespace quorvane
