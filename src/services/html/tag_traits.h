/*
 * Builds, at compile time, a table that gives a word of flag bits for a gumbo tag number, and
 * offers the test that reads it. The groups of tags are added one after another to an empty table,
 * and a tag gathers the bits of the groups that list it. One group is partly derived from another,
 * so their order matters in that one place. Conditions that hang on attributes, namespace or
 * document mode cannot be expressed here, since the tag number is the sole key; code that holds
 * the token or the open element has to decide those.
 */
#pragma once

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quorvane::nesting {

// What the HTML5 tree builder does with a tag, as far as the depth of its tree depends on it.
enum Trait : std::uint32_t {
    // The bits are independent and a tag may carry several. An hr ends up with VOID, SPECIAL,
    // CLOSES_P, BREAKS_OUT, NO_RECONSTRUCT and ENDS_FRAMESET_OK: 1 + 8 + 16 + 64 + 256 + 4096 =
    // 4441. A new trait needs a bit of its own.
    VOID = 1u << 0,               // never holds children
    RAW_TEXT = 1u << 1,           // its contents are text up to its own end tag
    FORMATTING = 1u << 2,         // kept on the list of active formatting elements
    SPECIAL = 1u << 3,            // stops the search of "any other end tag" and the adoption agency
    CLOSES_P = 1u << 4,           // its start tag closes an open p element first
    SCOPE = 1u << 5,              // bounds the search of an element "in scope"
    BREAKS_OUT = 1u << 6,         // its start tag leaves SVG and MathML content
    HEAD_CONTENT = 1u << 7,       // belongs in head; no body starts with it
    NO_RECONSTRUCT = 1u << 8,     // its start tag reopens no formatting element
    TABLE_PART = 1u << 9,         // table sections, rows, cells, captions and columns
    MARKER = 1u << 10,            // opens a scope of its own on the list of formatting elements
    SCOPED_END = 1u << 11,        // its end tag closes the element of its name in scope
    ENDS_FRAMESET_OK = 1u << 12,  // once it is in the body, a frameset no longer replaces it
};

using Traits = std::array<std::uint32_t, GUMBO_TAG_LAST + 1>;

// Sets the bit without touching those from earlier calls, so listing a tag twice does no harm.
// During constant evaluation a tag number beyond the array stops the build.
constexpr void add(Traits& traits, std::uint32_t trait, std::initializer_list<GumboTag> tags) {
    for (const GumboTag tag : tags) {
        // An assignment in place of the or would leave a tag with the trait of the last group that
        // names it.
        traits[tag] |= trait;
    }
}

constexpr Traits make_traits() {
    Traits t{};
    // The image tag counts as void because the parser turns it into img.
    add(t, VOID, {GUMBO_TAG_AREA,    GUMBO_TAG_BASE,   GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
                  GUMBO_TAG_BR,      GUMBO_TAG_COL,    GUMBO_TAG_EMBED,    GUMBO_TAG_FRAME,
                  GUMBO_TAG_HR,      GUMBO_TAG_IMAGE,  GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,
                  GUMBO_TAG_ISINDEX, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK,     GUMBO_TAG_MENUITEM,
                  GUMBO_TAG_META,    GUMBO_TAG_PARAM,  GUMBO_TAG_SOURCE,   GUMBO_TAG_TRACK,
                  GUMBO_TAG_WBR});
    // The contents of textarea and title may hold character references but no tags, so for depth
    // they count as text too. Plaintext is not listed because no end tag ends its text.
    add(t, RAW_TEXT,
        {GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE,
         GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE, GUMBO_TAG_XMP});
    // No tag here is also SPECIAL, so a formatting element never serves as the furthest block when
    // another one is closed.
    add(t, FORMATTING,
        {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT,
         GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE,
         GUMBO_TAG_STRONG, GUMBO_TAG_TT, GUMBO_TAG_U});
    add(t, SPECIAL,
        {GUMBO_TAG_ADDRESS,    GUMBO_TAG_APPLET,    GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
         GUMBO_TAG_ASIDE,      GUMBO_TAG_BASE,      GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
         GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,      GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
         GUMBO_TAG_CAPTION,    GUMBO_TAG_CENTER,    GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
         GUMBO_TAG_DD,         GUMBO_TAG_DETAILS,   GUMBO_TAG_DIR,      GUMBO_TAG_DIV,
         GUMBO_TAG_DL,         GUMBO_TAG_DT,        GUMBO_TAG_EMBED,    GUMBO_TAG_FIELDSET,
         GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,    GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,
         GUMBO_TAG_FRAME,      GUMBO_TAG_FRAMESET,  GUMBO_TAG_H1,       GUMBO_TAG_H2,
         GUMBO_TAG_H3,         GUMBO_TAG_H4,        GUMBO_TAG_H5,       GUMBO_TAG_H6,
         GUMBO_TAG_HEAD,       GUMBO_TAG_HEADER,    GUMBO_TAG_HGROUP,   GUMBO_TAG_HR,
         GUMBO_TAG_HTML,       GUMBO_TAG_IFRAME,    GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,
         GUMBO_TAG_ISINDEX,    GUMBO_TAG_LI,        GUMBO_TAG_LINK,     GUMBO_TAG_LISTING,
         GUMBO_TAG_MAIN,       GUMBO_TAG_MARQUEE,   GUMBO_TAG_MENU,     GUMBO_TAG_MENUITEM,
         GUMBO_TAG_META,       GUMBO_TAG_NAV,       GUMBO_TAG_NOEMBED,  GUMBO_TAG_NOFRAMES,
         GUMBO_TAG_NOSCRIPT,   GUMBO_TAG_OBJECT,    GUMBO_TAG_OL,       GUMBO_TAG_P,
         GUMBO_TAG_PARAM,      GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,      GUMBO_TAG_SCRIPT,
         GUMBO_TAG_SECTION,    GUMBO_TAG_SELECT,    GUMBO_TAG_SOURCE,   GUMBO_TAG_STYLE,
         GUMBO_TAG_SUMMARY,    GUMBO_TAG_TABLE,     GUMBO_TAG_TBODY,    GUMBO_TAG_TD,
         GUMBO_TAG_TEMPLATE,   GUMBO_TAG_TEXTAREA,  GUMBO_TAG_TFOOT,    GUMBO_TAG_TH,
         GUMBO_TAG_THEAD,      GUMBO_TAG_TITLE,     GUMBO_TAG_TR,       GUMBO_TAG_TRACK,
         GUMBO_TAG_UL,         GUMBO_TAG_WBR,       GUMBO_TAG_XMP});
    // Table is left out because whether it closes a paragraph depends on quirks mode, which a
    // fixed table cannot know.
    add(t, CLOSES_P,
        {GUMBO_TAG_ADDRESS,    GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE,
         GUMBO_TAG_CENTER,     GUMBO_TAG_DD,      GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,
         GUMBO_TAG_DIV,        GUMBO_TAG_DL,      GUMBO_TAG_DT,      GUMBO_TAG_FIELDSET,
         GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,  GUMBO_TAG_FORM,
         GUMBO_TAG_H1,         GUMBO_TAG_H2,      GUMBO_TAG_H3,      GUMBO_TAG_H4,
         GUMBO_TAG_H5,         GUMBO_TAG_H6,      GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP,
         GUMBO_TAG_HR,         GUMBO_TAG_LI,      GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,
         GUMBO_TAG_MENU,       GUMBO_TAG_NAV,     GUMBO_TAG_OL,      GUMBO_TAG_P,
         GUMBO_TAG_PLAINTEXT,  GUMBO_TAG_PRE,     GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,
         GUMBO_TAG_UL,         GUMBO_TAG_XMP});
    // Button is not listed because it bounds the search for a paragraph but not searches in
    // general; find_in_scope takes it as an extra boundary. A p inside a button therefore leaves a
    // p around the button open.
    add(t, SCOPE,
        {GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,
         GUMBO_TAG_TABLE, GUMBO_TAG_TD, GUMBO_TAG_TEMPLATE, GUMBO_TAG_TH});
    // Font is left out because it breaks out only with certain attributes, which takes the token
    // to decide; see NestingLimiter::is_font_breakout.
    add(t, BREAKS_OUT, {GUMBO_TAG_B,       GUMBO_TAG_BIG,    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,
                        GUMBO_TAG_BR,      GUMBO_TAG_CENTER, GUMBO_TAG_CODE,       GUMBO_TAG_DD,
                        GUMBO_TAG_DIV,     GUMBO_TAG_DL,     GUMBO_TAG_DT,         GUMBO_TAG_EM,
                        GUMBO_TAG_EMBED,   GUMBO_TAG_H1,     GUMBO_TAG_H2,         GUMBO_TAG_H3,
                        GUMBO_TAG_H4,      GUMBO_TAG_H5,     GUMBO_TAG_H6,         GUMBO_TAG_HEAD,
                        GUMBO_TAG_HR,      GUMBO_TAG_I,      GUMBO_TAG_IMG,        GUMBO_TAG_LI,
                        GUMBO_TAG_LISTING, GUMBO_TAG_MENU,   GUMBO_TAG_META,       GUMBO_TAG_NOBR,
                        GUMBO_TAG_OL,      GUMBO_TAG_P,      GUMBO_TAG_PRE,        GUMBO_TAG_RUBY,
                        GUMBO_TAG_S,       GUMBO_TAG_SMALL,  GUMBO_TAG_SPAN,       GUMBO_TAG_STRONG,
                        GUMBO_TAG_STRIKE,  GUMBO_TAG_SUB,    GUMBO_TAG_SUP,        GUMBO_TAG_TABLE,
                        GUMBO_TAG_TT,      GUMBO_TAG_U,      GUMBO_TAG_UL,         GUMBO_TAG_VAR});
    add(t, HEAD_CONTENT,
        {GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_HEAD, GUMBO_TAG_HTML,
         GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_SCRIPT,
         GUMBO_TAG_STYLE, GUMBO_TAG_TEMPLATE, GUMBO_TAG_TITLE});
    // Names just the tags that do not close a paragraph; the loop below adds the others.
    add(t, NO_RECONSTRUCT,
        {GUMBO_TAG_BASE,     GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,  GUMBO_TAG_BODY,
         GUMBO_TAG_CAPTION,  GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP, GUMBO_TAG_FRAME,
         GUMBO_TAG_FRAMESET, GUMBO_TAG_HEAD,     GUMBO_TAG_HTML,     GUMBO_TAG_IFRAME,
         GUMBO_TAG_ISINDEX,  GUMBO_TAG_LINK,     GUMBO_TAG_META,     GUMBO_TAG_NOEMBED,
         GUMBO_TAG_NOFRAMES, GUMBO_TAG_PARAM,    GUMBO_TAG_RB,       GUMBO_TAG_RP,
         GUMBO_TAG_RT,       GUMBO_TAG_RTC,      GUMBO_TAG_SCRIPT,   GUMBO_TAG_SOURCE,
         GUMBO_TAG_STYLE,    GUMBO_TAG_TABLE,    GUMBO_TAG_TBODY,    GUMBO_TAG_TD,
         GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TFOOT,    GUMBO_TAG_TH,
         GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,    GUMBO_TAG_TR,       GUMBO_TAG_TRACK});
    // Has to run after CLOSES_P is filled in, or it would find nothing to copy.
    for (std::size_t tag = 0; tag < t.size(); ++tag) {
        // Xmp closes a paragraph and still reopens formatting. If a paragraph ends with a b left
        // open in it, a div that follows at depth 1 opens without the b, while before an xmp the b
        // reopens at depth 1 and the xmp lands at depth 2.
        if ((t[tag] & CLOSES_P) != 0 && tag != GUMBO_TAG_XMP) {
            t[tag] |= NO_RECONSTRUCT;
        }
    }
    // Table itself is not a part: it may open in ordinary body content, where these tags have no
    // place.
    add(t, TABLE_PART,
        {GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_TD,
         GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR});
    // Form is absent because its end tag has rules of its own; see NestingLimiter::end_form.
    add(t, SCOPED_END,
        {GUMBO_TAG_ADDRESS,    GUMBO_TAG_APPLET,   GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,
         GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BUTTON,   GUMBO_TAG_CENTER,     GUMBO_TAG_DD,
         GUMBO_TAG_DETAILS,    GUMBO_TAG_DIR,      GUMBO_TAG_DIV,        GUMBO_TAG_DL,
         GUMBO_TAG_DT,         GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
         GUMBO_TAG_FOOTER,     GUMBO_TAG_H1,       GUMBO_TAG_H2,         GUMBO_TAG_H3,
         GUMBO_TAG_H4,         GUMBO_TAG_H5,       GUMBO_TAG_H6,         GUMBO_TAG_HEADER,
         GUMBO_TAG_HGROUP,     GUMBO_TAG_LI,       GUMBO_TAG_LISTING,    GUMBO_TAG_MAIN,
         GUMBO_TAG_MARQUEE,    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,        GUMBO_TAG_OBJECT,
         GUMBO_TAG_OL,         GUMBO_TAG_P,        GUMBO_TAG_PRE,        GUMBO_TAG_SECTION,
         GUMBO_TAG_SUMMARY,    GUMBO_TAG_TEMPLATE, GUMBO_TAG_UL});
    // The marker keeps formatting left pending outside from reopening inside. After a paragraph
    // that ends with an open b, text in the cell of a following table gets no b around it.
    add(t, MARKER,
        {GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TD,
         GUMBO_TAG_TEMPLATE, GUMBO_TAG_TH});
    // As gumbo 0.10.1 has it: an end tag br leaves the flag as it is, and an input ends it
    // unless its type is hidden (see NestingLimiter::ends_frameset_ok).
    add(t, ENDS_FRAMESET_OK,
        {GUMBO_TAG_APPLET,  GUMBO_TAG_AREA,    GUMBO_TAG_BODY,     GUMBO_TAG_BR,
         GUMBO_TAG_BUTTON,  GUMBO_TAG_DD,      GUMBO_TAG_DT,       GUMBO_TAG_EMBED,
         GUMBO_TAG_HR,      GUMBO_TAG_IFRAME,  GUMBO_TAG_IMAGE,    GUMBO_TAG_IMG,
         GUMBO_TAG_INPUT,   GUMBO_TAG_ISINDEX, GUMBO_TAG_KEYGEN,   GUMBO_TAG_LI,
         GUMBO_TAG_LISTING, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,   GUMBO_TAG_PRE,
         GUMBO_TAG_SELECT,  GUMBO_TAG_TABLE,   GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA,
         GUMBO_TAG_WBR,     GUMBO_TAG_XMP});
    return t;
}

// Being a constant, it is ready before any code runs and may be read from static initializers.
inline constexpr Traits TRAITS = make_traits();

// With several bits in the mask, one match is enough. A tag that no group lists has none of the
// traits. The tag must not exceed GUMBO_TAG_LAST, as the index is not checked, and the namespace
// is not considered: an SVG title gets the same answer as an HTML one.
inline bool has(GumboTag tag, std::uint32_t trait) {
    return (TRAITS[tag] & trait) != 0;
}

// Relies on gumbo numbering h1 to h6 in one unbroken run; hgroup lies outside it.
inline bool is_heading(GumboTag tag) {
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

}  // namespace quorvane::nesting
