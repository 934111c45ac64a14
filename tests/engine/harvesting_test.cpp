#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/engine_fixtures.h"
#include "services/engine/joined_block_text.h"
#include "services/engine/listing_factory.h"
#include "services/engine/listing_key.h"
#include "services/engine/search_engine.h"
#include "services/net/charset.h"
#include "services/text/classify.h"
#include "support/real_pages.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using testing::urls_of;

constexpr const char* EBAY_SEARCH = "https://www.ebay.fr/sch/i.html?_nkw=x&_sop=12";
constexpr const char* ANY_TERMS = "radioamateur occasion";

std::vector<Listing> extract(const std::string& html, const std::string& platform = "eBay",
                             const std::string& base = EBAY_SEARCH, int limit = 35,
                             const std::string& terms = ANY_TERMS, const std::string& zone = "",
                             const std::string& brand = "Toutes",
                             const std::string& type = "Tous") {
    const HtmlDocument soup(html);
    return SearchEngine::_extract_from_soup({platform, terms, zone, brand, type, limit}, base,
                                            soup);
}

using testing::read_real_page;

TEST(MakeListing, FillsEveryFieldFromTitleAndBlock) {
    const auto listing =
        SearchEngine::_make_listing("Subito", "https://www.subito.it/a/1.htm",
                                    "Icom IC-7300 come nuovo", "Prezzo 650 €", "Monde");
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->title, "Icom IC-7300 come nuovo");
    EXPECT_EQ(listing->brand, "Icom");
    EXPECT_EQ(listing->model, "IC-7300");
    EXPECT_EQ(listing->type, "Transceiver HF");
    EXPECT_EQ(listing->price, 650);
    EXPECT_EQ(listing->currency, "€");
    EXPECT_EQ(listing->country, "Italie");
    EXPECT_EQ(listing->platform, "Subito");
    EXPECT_EQ(listing->state, "Annonce réelle");
    EXPECT_EQ(listing->url, "https://www.subito.it/a/1.htm");
    EXPECT_EQ(listing->date, today_iso_date());
    EXPECT_TRUE(std::regex_match(listing->date, std::regex(R"(\d{4}-\d{2}-\d{2})")));
    EXPECT_EQ(listing->score, 100);
}

TEST(MakeListing, PriceReadsBlockFirstAndTitleFallsBackToBlock) {
    // Block first: the block's price wins over the title's.
    EXPECT_EQ(SearchEngine::_make_listing("eBay", "u", "Prix 99 €", "Lot 45 €", "")->price, 45);
    const auto untitled =
        SearchEngine::_make_listing("eBay", "u", "", std::string(300, 'b') + " 45 €", "");
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->title, std::string(180, 'b'));
    EXPECT_EQ(SearchEngine::_make_listing("eBay", "u", std::string(200, 't'), "45 €", "")->title,
              std::string(180, 't'));
    EXPECT_FALSE(SearchEngine::_make_listing("eBay", "u", "Icom IC-7300", "à débattre", ""));
    EXPECT_FALSE(SearchEngine::_make_listing("eBay", "u", "5 €", "", ""));
}

TEST(ExtractFromSoup, PictureLinkThenTitleLinkGiveOneListing) {
    const auto listings = extract(R"(<div class="item">
        <a href="/itm/111?hash=1"><img src="p.jpg"></a>
        <a href="https://www.ebay.fr/itm/111/">Yaesu FT-991A complet</a>
        <span>850 €</span></div>)");
    ASSERT_EQ(listings.size(), 1u);
    // The picture link came first; its empty text gave way to the block text.
    EXPECT_EQ(listings[0].url, "https://www.ebay.fr/itm/111?hash=1");
    EXPECT_EQ(listings[0].title, "Yaesu FT-991A complet 850 €");
    EXPECT_EQ(listings[0].price, 850);
    EXPECT_EQ(listings[0].model, "FT-991A");
    EXPECT_EQ(listings[0].country, "International");
}

TEST(ExtractFromSoup, TitleOfEightCharactersStaysShorterOneTakesBlock) {
    const auto listings = extract(R"(<body>
        <div><a href="/itm/1">Icom 705</a> <p>Très bon état, 700 € ferme, envoi possible</p></div>
        <div><a href="/itm/2">IC-705</a> <p>Icom IC-705 complet 650 €</p></div></body>)");
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_EQ(listings[0].title, "Icom 705");
    EXPECT_EQ(listings[1].title, "IC-705 Icom IC-705 complet 650 €");
}

TEST(ExtractFromSoup, BlockTextOfLongTitleIsCutInTheListing) {
    const std::string title(200, 'x');
    const auto listings = extract("<div><a href='/itm/3'>" + title + "</a> 45 €</div>");
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].title, std::string(180, 'x'));
}

TEST(ExtractFromSoup, WalkStopsAtFirstAncestorWithAPrice) {
    // The nearer price is taken; the outer one is never reached.
    auto listings = extract(R"(<div>999 € <div><div><a href="/itm/4">Kenwood TS-590SG</a>
        <b>610 €</b></div></div></div>)");
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].price, 610);

    // Six levels up is still seen; seven is not.
    const auto nested = [](int depth) {
        std::string html = "<body><section>PRIX 300 €";
        for (int i = 1; i < depth; ++i) {
            html += "<div>";
        }
        return html + "<a href='/itm/5'>Kenwood TS-590SG</a></body>";
    };
    listings = extract(nested(6));
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].price, 300);
    EXPECT_TRUE(extract(nested(7)).empty());
}

TEST(ExtractFromSoup, LinkDirectlyInBodyWalksToTheDocument) {
    const auto listings = extract(
        "<html><head><title>Annonces 120 €</title></head><body>"
        "<a href='/itm/6'>Antenne Diamond X-300</a></body></html>");
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].price, 120);  // in the text of html, which holds the title element
}

TEST(ExtractFromSoup, ShortLinkTextWithoutLongerAncestorIsItsOwnBlock) {
    const auto listings = extract("<body><a href='/itm/13'>45 €</a></body>");
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].title, "45 €");
    EXPECT_EQ(listings[0].price, 45);
}

TEST(ExtractFromSoup, PageWithoutPricesGivesNothing) {
    EXPECT_TRUE(extract("<div><a href='/itm/7'>Yaesu FT-817ND</a> à débattre</div>").empty());
}

TEST(ExtractFromSoup, PriceRunningFromBlockIntoTitleIsFoundAsIfJoined) {
    // The block text alone ("€ bar 12") holds no price, but joined with the title taken from
    // it the number meets the currency sign: "€ bar 12 € bar 12".
    const auto listings = extract("<body>€ <a href='/itm/8'>bar</a> 12</body>");
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].price, 12);
    // A number too long for a price is still the leftmost match: it hides the later price.
    EXPECT_TRUE(extract("<body>1 000 000 000 000 000 000 000 € <a href='/itm/9'>x</a> 45 €</body>")
                    .empty());
}

TEST(ExtractFromSoup, EmptyHrefIsTheSearchPageItself) {
    const std::string base = "https://www.radioamateur.org/annonces/recherche.php?recherche=x";
    const auto listings = extract("<div><a href=''>Voir la liste des annonces</a> dès 20 €</div>",
                                  "Radioamateur-FR", base);
    EXPECT_THAT(urls_of(listings), ElementsAre(base));
}

TEST(ExtractFromSoup, ForeignCurrenciesKeepTheNumberInEuros) {
    const auto listings = extract(R"(
        <div><a href="/a/1">Yaesu FT-891 en parfait état</a> CHF 540</div>
        <div><a href="/a/2">Kenwood TS-480SAT complet</a> 300£</div>)",
                                  "Ricardo", "https://www.ricardo.ch/fr/s/x/");
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_EQ(listings[0].price, 540);
    EXPECT_EQ(listings[1].price, 300);
    EXPECT_EQ(listings[0].currency, "€");
    EXPECT_EQ(listings[0].country, "Suisse");
}

TEST(ExtractFromSoup, StopsAtTheLimitAndDropsRepeatedKeys) {
    std::string html;
    for (int i = 0; i < 20; ++i) {
        const std::string id = std::to_string(i / 2);  // each ad twice
        html += "<div><a href='/itm/" + id + "?pos=" + std::to_string(i) +
                "'>Icom IC-7300 numero " + id + "</a> 7" + id + "0 €</div>";
    }
    const auto listings = extract(html, "eBay", EBAY_SEARCH, 4);
    EXPECT_THAT(urls_of(listings),
                ElementsAre("https://www.ebay.fr/itm/0?pos=0", "https://www.ebay.fr/itm/1?pos=2",
                            "https://www.ebay.fr/itm/2?pos=4", "https://www.ebay.fr/itm/3?pos=6"));
}

TEST(ExtractFromSoup, RulesFilterLinksAndTexts) {
    const std::string html = R"(
        <div><a href="/sch/i.html?_nkw=icom">Recherche Icom IC-7300</a> 99 €</div>
        <div><a href="https://www.facebook.com/itm/1">Partager Icom IC-7300</a> 99 €</div>
        <div><a href="http://[ebay.fr/itm/broken">Icom IC-7300 lien cassé</a> 99 €</div>
        <div><a href="/itm/10">Yaesu FT-991A</a> 900 €</div>
        <div><a href="/itm/11">Icom IC-7300 livré du Japon</a> 800 €</div>
        <div><a href="/itm/12">Icom IC-7300 comme neuf</a> 750 €</div>)";
    // The malformed link is tested like any other: its host part still holds ebay.fr.
    EXPECT_THAT(urls_of(extract(html, "eBay", EBAY_SEARCH, 35, "icom ic7300", "France")),
                ElementsAre("http://[ebay.fr/itm/broken", "https://www.ebay.fr/itm/12"));
    EXPECT_THAT(urls_of(extract(html, "eBay", EBAY_SEARCH, 35, ANY_TERMS, "", "Yaesu")),
                ElementsAre("https://www.ebay.fr/itm/10"));
}

TEST(ExtractFromSoup, RealSubitoPage) {
    QUORVANE_REQUIRE_REAL_PAGES();
    const std::string page = decode_body(read_real_page("subito_search_1.html"), "text/html");
    const auto listings =
        extract(page, "Subito",
                "https://www.subito.it/annunci-italia/vendita/usato/?q=zelda+tears+of+the+kingdom",
                35, "zelda");
    ASSERT_FALSE(listings.empty());
    for (const Listing& listing : listings) {
        EXPECT_THAT(listing.url, ::testing::StartsWith("https://www.subito.it/"));
        EXPECT_THAT(listing.url, ::testing::EndsWith(".htm"));
        EXPECT_GT(listing.price, 0);
        EXPECT_EQ(listing.country, "Italie");
    }
    EXPECT_THAT(listings, ::testing::Contains(Field(&Listing::price, 380)));
}

TEST(ExtractFromSoup, RealLeboncoinPageWithTheOldLinkShape) {
    QUORVANE_REQUIRE_REAL_PAGES();
    const std::string page = decode_body(read_real_page("leboncoin_search_1.html"), "text/html");
    const auto listings =
        extract(page, "LeBonCoin", "https://www.leboncoin.fr/telephonie/offres/basse_normandie/");
    // Old ad links end in ".htm" and hold neither "/ad/" nor "/offre/": none is an ad link.
    EXPECT_TRUE(listings.empty());
}

// Every saved search page of the real platforms, harvested as the direct connector does, served
// as UTF-8 as the platforms serve them today (the 2015 page declares its own charset). The
// counts are what the harvesting gives on them; old link shapes, browse pages and empty
// results give none.
TEST(ExtractFromSoup, RealSearchPages) {
    QUORVANE_REQUIRE_REAL_PAGES();
    const struct {
        const char* file;
        const char* platform;
        const char* url;
        std::size_t listings;
    } pages[] = {
        {"ebay_search_3.html", "eBay", "https://www.ebay.de/sch/i.html?_nkw=x", 65},
        {"ebay_search_4.html", "eBay", "https://www.ebay.co.uk/sch/i.html?_nkw=x", 75},
        {"ebay_search_6.html", "eBay", "https://www.ebay.com/b/Mens-Hats/52365/bn_738858", 0},
        {"kleinanzeigen_search_5.html", "Kleinanzeigen", "https://www.kleinanzeigen.de/s-x/k0", 27},
        {"kleinanzeigen_search_6.html", "Kleinanzeigen", "https://www.kleinanzeigen.de/s-x/k0", 27},
        {"kleinanzeigen_search_7.html", "Kleinanzeigen", "https://www.kleinanzeigen.de/s-x/k0", 25},
        {"kleinanzeigen_search_8.html", "Kleinanzeigen", "https://www.kleinanzeigen.de/s-x/k0", 27},
        {"kleinanzeigen_search_9.html", "Kleinanzeigen", "https://www.kleinanzeigen.de/s-x/k0", 0},
        {"leboncoin_search_1.html", "LeBonCoin", "https://www.leboncoin.fr/recherche?text=x", 0},
        {"leboncoin_search_2.html", "LeBonCoin", "https://www.leboncoin.fr/recherche?text=x", 40},
        {"leboncoin_search_3.html", "LeBonCoin", "https://www.leboncoin.fr/recherche?text=x", 35},
        {"leboncoin_search_4.html", "LeBonCoin", "https://www.leboncoin.fr/recherche?text=x", 0},
        {"leboncoin_search_5.html", "LeBonCoin", "https://www.leboncoin.fr/recherche?text=x", 0},
        {"leboncoin_search_6.html", "LeBonCoin", "https://www.leboncoin.fr/recherche?text=x", 0},
        {"marktplaats_search_1.html", "Marktplaats", "https://www.marktplaats.nl/q/x/", 24},
        {"marktplaats_search_2.html", "Marktplaats", "https://www.marktplaats.nl/q/x/", 30},
        {"marktplaats_search_3.html", "Marktplaats", "https://www.marktplaats.nl/q/x/", 0},
        {"milanuncios_search_2.html", "Milanuncios", "https://www.milanuncios.com/anuncios/?s=x",
         5},
        {"subito_search_1.html", "Subito",
         "https://www.subito.it/annunci-italia/vendita/usato/?q=x", 30},
        {"subito_search_2.html", "Subito",
         "https://www.subito.it/annunci-italia/vendita/usato/?q=x", 11},
        {"subito_search_3.html", "Subito",
         "https://www.subito.it/annunci-italia/vendita/usato/?q=x", 13},
        {"subito_search_4.html", "Subito",
         "https://www.subito.it/annunci-italia/vendita/usato/?q=x", 0},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        const std::string_view content_type =
            std::string_view(page.file) == "leboncoin_search_6.html" ? "text/html"
                                                                     : "text/html; charset=utf-8";
        const std::string html = decode_body(read_real_page(page.file), content_type);
        const auto listings = extract(html, page.platform, page.url, 1000);
        EXPECT_EQ(listings.size(), page.listings);
        std::set<std::string> keys;
        for (const Listing& listing : listings) {
            EXPECT_EQ(listing.platform, page.platform);
            EXPECT_GT(listing.price, 0) << listing.url;
            EXPECT_TRUE(keys.insert(listing_key(listing.url)).second) << listing.url;
        }
    }
}

// Links directly in body share its text, a block large enough to be put together from its
// pieces: the title's end still meets the block's start as in the joined text.
TEST(ExtractFromSoup, LinksSharingALargeBlockAreTestedOnTheirJoinedText) {
    std::string html =
        "<html><body>7300 watts <a href='/itm/1'>Transceiver Icom IC</a> <a "
        "href='/itm/2'>Transceiver Kenwood</a><p>";
    for (int i = 0; i < 1500; ++i) {
        html += "hhh ";
    }
    html += "</p><p>Prix 450 €</p></body></html>";
    // Only the first title ends in "IC", which meets "7300" at the block's start.
    EXPECT_THAT(urls_of(extract(html, "eBay", EBAY_SEARCH, 35, "ic-7300")),
                ElementsAre("https://www.ebay.fr/itm/1"));
    EXPECT_EQ(extract(html, "eBay", EBAY_SEARCH, 35, "kenwood").size(), 2u);
    EXPECT_TRUE(extract(html, "eBay", EBAY_SEARCH, 35, "yaesu").empty());
    EXPECT_TRUE(extract(html + "Japon", "eBay", EBAY_SEARCH, 35, "kenwood", "France").empty());
}

// Text without a character that no alias key holds (Cyrillic and the letters and digits of the
// keys), shared by many links to one navigation page and then by three real ads: every link is
// tested on the whole shared text, however much of it the page holds, and the ads come
// through.
TEST(ExtractFromSoup, TextBeforeRealAdsLeavesNoneOut) {
    std::string html = "<html><body><div>";
    for (int i = 0; i < 60; ++i) {
        html += "<a href='/itm/nav'>Раздел</a> ";
        for (int j = 0; j < 100; ++j) {
            html += "Продаю радио, самовывоз. radio 1 3 5 ";
        }
    }
    for (int i = 1; i <= 3; ++i) {
        html += "<a href='/itm/" + std::to_string(i) + "'>Yaesu FT-817ND portable</a> ";
    }
    html += "Цена 300 €</div></body></html>";
    EXPECT_THAT(urls_of(extract(html, "eBay", EBAY_SEARCH, 35, "yaesu")),
                ElementsAre("https://www.ebay.fr/itm/nav", "https://www.ebay.fr/itm/1",
                            "https://www.ebay.fr/itm/2", "https://www.ebay.fr/itm/3"));
}

// Accepted links that share one large block are classified on their own title and the block,
// as if each joined text were classified whole.
TEST(ExtractFromSoup, LinksSharingALargeBlockAreClassifiedOnTheirJoinedText) {
    std::string html =
        "<html><body><a href='/itm/1'>Transceiver Icom IC</a> <a "
        "href='/itm/2'>Transceiver Kenwood TM</a> <a href='/itm/3'>ß</a> 7300 ";
    for (int i = 0; i < 1500; ++i) {
        html += "hhh ";
    }
    html += "micro Xiegu X-5 450 €</body></html>";
    const HtmlDocument soup(html);
    const std::string block(soup.text(soup.parent(soup.links().front())));
    const auto listings = extract(html);
    ASSERT_EQ(listings.size(), 3u);
    for (const Listing& listing : listings) {
        const std::string joined = listing.title + " " + block;
        EXPECT_EQ(listing.brand, detect_brand(joined)) << listing.url;
        EXPECT_EQ(listing.model, detect_model(joined)) << listing.url;
        EXPECT_EQ(listing.type, detect_type(joined)) << listing.url;
    }
}

}  // namespace
}  // namespace quorvane
