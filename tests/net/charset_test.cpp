/*
 * Decodes byte strings whose right text is known and compares the results. One function takes a
 * body with its Content-Type value and works out the charset: a usable header label wins over a
 * meta tag, and without a label or byte order mark the media type decides between a fixed default
 * and a closer look at the bytes. The other function takes a named charset and throws when it does
 * not know the name.
 */
#include "services/net/charset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/real_pages.h"

namespace quorvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One row is one call: body and content_type go in, expected must come out. A body with zero bytes
// needs the std::string constructor with a length, as in the UTF-16 rows, since a plain literal
// would end at the first zero.
struct DecodeCase {
    const char* name;
    std::string body;
    std::string content_type;
    std::string expected;
};

// "é" is C3 A9 in UTF-8 and E9 in windows-1252; the euro sign is 0x80 in windows-1252.
const std::vector<DecodeCase> DECODE_CASES = {
    {"header charset", "caf\xC3\xA9", "text/html; charset=utf-8", "café"},
    {"quoted header charset in upper case", "caf\xE9", "text/html; Charset=\"ISO-8859-15\"",
     "café"},
    {"header wins over meta", "<meta charset=\"utf-8\">caf\xE9", "text/html; charset=latin1",
     "<meta charset=\"utf-8\">café"},
    {"latin1 label is windows-1252", "\x80 5", "text/html; charset=iso-8859-1", "€ 5"},
    {"us-ascii label is windows-1252", "\x80", "text/plain; charset=US-ASCII", "€"},
    {"unknown header label falls back to meta", "<meta charset=utf-8>\xC3\xA9",
     "text/html; charset=x-no-such-charset", "<meta charset=utf-8>é"},
    {"label that is a path falls back", "\x80", "text/html; charset=../../tmp/x", "€"},
    {"unknown label and nothing else: windows-1252", "\x80", "text/html; charset=bogus", "€"},
    {"utf-8 BOM, dropped", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", "text/html", "été"},
    {"utf-16le BOM", std::string("\xFF\xFE\xE9\x00t\x00", 6), "", "ét"},
    {"utf-16be BOM", std::string("\xFE\xFF\x00\xE9\x00t", 6), "text/html", "ét"},
    {"meta charset", "<html><head><META Charset='utf-8'></head>\xC3\xA9", "text/html",
     "<html><head><META Charset='utf-8'></head>é"},
    {"meta http-equiv",
     "<meta content=\"text/html; charset=windows-1251\" http-equiv=Content-Type>\xC0", "text/html",
     "<meta content=\"text/html; charset=windows-1251\" http-equiv=Content-Type>А"},
    {"meta content without http-equiv is ignored", "<meta content=\"charset=utf-8\">\xE9",
     "text/html", "<meta content=\"charset=utf-8\">é"},
    {"meta naming utf-16 means utf-8", "<meta charset=utf-16>\xC3\xA9", "text/html",
     "<meta charset=utf-16>é"},
    {"text type without declaration: windows-1252", "\xC3\xA9 \x80", "text/html", "Ã© €"},
    {"other type, valid UTF-8 first", "\xC3\xA9t\xC3\xA9", "application/octet-stream", "été"},
    {"no type, valid UTF-8 first", "caf\xC3\xA9", "", "café"},
    {"invalid UTF-8 becomes U+FFFD",
     "a\xFF"
     "b\xC3",
     "text/html; charset=utf-8",
     "a\xEF\xBF\xBD"
     "b\xEF\xBF\xBD"},
    {"invalid single byte of a multi-byte charset becomes U+FFFD", "\xA0",
     "text/html; charset=Shift_JIS", "\xEF\xBF\xBD"},
    {"empty body", "", "text/html", ""},
};

TEST(DecodeBody, FollowsTheDeclarationsInOrder) {
    for (const auto& c : DECODE_CASES) {
        EXPECT_EQ(decode_body(c.body, c.content_type), c.expected) << c.name;
    }
}

TEST(DecodeBody, LooksForMetaOnlyInTheFirst1024Bytes) {
    const std::string padding(1100, ' ');
    // The tag starts at byte 1100, past the searched part, so the default for text/html applies
    // and the two bytes C3 A9 come out as two characters.
    EXPECT_EQ(decode_body(padding + "<meta charset=utf-8>\xC3\xA9", "text/html"),
              padding + "<meta charset=utf-8>Ã©");
    // The tag is 20 bytes long, so it ends at byte 1020 and is found whole; C3 A9 is then one
    // letter.
    const std::string near_end(1000, ' ');
    EXPECT_EQ(decode_body(near_end + "<meta charset=utf-8>\xC3\xA9", "text/html"),
              near_end + "<meta charset=utf-8>é");
}

TEST(DecodeBody, DetectsTheEncodingOfOtherTypes) {
    // The literals are split because a hex escape takes in every hex digit after it: without the
    // break, \xE9 followed by c would read as one longer number.
    const std::string french =
        "Vends \xE9metteur-r\xE9"
        "cepteur d\xE9"
        "ca-m\xE9trique, tr\xE8s bon \xE9tat, "
        "pr\xE9vu pour la d\xE9"
        "butante et le radioamateur confirm\xE9. Tr\xE8s peu servi.";
    // E9 followed by an ASCII letter is not valid UTF-8, so the result here depends on detection
    // from the bytes.
    const std::string text = decode_body(french, "application/octet-stream");
    EXPECT_THAT(text, HasSubstr("émetteur-récepteur"));
}

TEST(DecodeBody, KeepsAPageThatDeclaresUtf8ButIsLatin1Sound) {
    QUORVANE_REQUIRE_REAL_PAGES();
    const std::string page = testing::read_real_page("leboncoin_ad_1.html");

    // Its <meta charset="utf-8"> stands beyond the first 1024 bytes, so a bare text/html
    // response reads as windows-1252, which is what the bytes are.
    const std::string as_served = decode_body(page, "text/html");
    EXPECT_THAT(as_served, HasSubstr("Maison 11 pièces 450 m²"));
    EXPECT_THAT(as_served, Not(HasSubstr("\xEF\xBF\xBD")));

    // Declared UTF-8 by the header, each Latin-1 letter becomes one U+FFFD and the rest of
    // the page stays whole and valid.
    const std::string declared_utf8 = decode_body(page, "text/html; charset=utf-8");
    // E8 opens a three-byte UTF-8 sequence but the next byte is a plain c, and B2 can only
    // continue a sequence; each gives one U+FFFD and the c survives.
    EXPECT_THAT(declared_utf8, HasSubstr("Maison 11 pi\xEF\xBF\xBD"
                                         "ces 450 m\xEF\xBF\xBD "));
    EXPECT_THAT(declared_utf8, HasSubstr("</html>"));
    // Decoding the result again as UTF-8 must change nothing; a leftover invalid byte would turn
    // into U+FFFD and break the equality.
    EXPECT_EQ(decode_as(declared_utf8, "utf-8"), declared_utf8);
}

// The same page shape in small: a Latin-1 page whose <meta charset="utf-8"> comes after the
// first 1024 bytes.
TEST(DecodeBody, KeepsASmallLatin1PageThatDeclaresUtf8Late) {
    // The 1100 spaces alone exceed the searched 1024 bytes, so the tag stays out of reach however
    // short the title is.
    const std::string page =
        "<html><head><title>Maison 11 pi\xE8"
        "ces 450 m\xB2</title>" +
        std::string(1100, ' ') + "<meta charset=\"utf-8\"></head><body>D\xE9j\xE0 vu</body></html>";
    const std::string as_served = decode_body(page, "text/html");
    EXPECT_THAT(as_served, HasSubstr("Maison 11 pièces 450 m²"));
    EXPECT_THAT(as_served, HasSubstr("Déjà vu"));

    const std::string declared_utf8 = decode_body(page, "text/html; charset=utf-8");
    EXPECT_THAT(declared_utf8, HasSubstr("Maison 11 pi\xEF\xBF\xBD"
                                         "ces 450 m\xEF\xBF\xBD<"));
    EXPECT_THAT(declared_utf8, HasSubstr("</html>"));
    EXPECT_EQ(decode_as(declared_utf8, "utf-8"), declared_utf8);
}

TEST(DecodeAs, DecodesANamedCharset) {
    EXPECT_EQ(decode_as("\xEF\xBB\xBF"
                        "caf\xC3\xA9",
                        "UTF-8"),
              "café");
    EXPECT_EQ(decode_as("caf\xC3\xA9\xFF", "utf-8"), "café\xEF\xBF\xBD");
    EXPECT_EQ(decode_as("\x80 caf\xE9", "ISO-8859-1"), "€ café");
    // A4 is the euro sign in this charset but the general currency sign in ISO-8859-1, so the two
    // labels must stay apart.
    EXPECT_EQ(decode_as("\xA4", "iso-8859-15"), "€");
    EXPECT_EQ(decode_as("\x82\xA0", "Shift_JIS"), "あ");
}

TEST(DecodeAs, RejectsAnUnknownCharset) {
    // An unknown label only makes decode_body look further; here the charset is the caller's
    // explicit choice, so it throws.
    EXPECT_THROW(decode_as("x", "no-such-charset"), std::invalid_argument);
    EXPECT_THROW(decode_as("x", ""), std::invalid_argument);
    // Converter file paths and ICU converter options are not charset names.
    EXPECT_THROW(decode_as("x", "/usr/share/icu/cnv"), std::invalid_argument);
    EXPECT_THROW(decode_as("x", "utf-8,swaplfnl"), std::invalid_argument);
}

}  // namespace
}  // namespace quorvane
