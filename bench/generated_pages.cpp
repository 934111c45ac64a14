/*
 * Builds the benchmark pages by string concatenation, each function giving one page shape. A
 * builder opens the document, appends one repeated unit (a card, a link with text, a table row or
 * a nested level) and closes it with PAGE_END. The output depends only on the argument, so runs on
 * the same argument work on identical bytes. Builders that take a count repeat the unit exactly
 * that often; most of those that take a size test the length before each unit, so the page ends a
 * little past the size asked.
 */
#include "generated_pages.h"

namespace quorvane::bench {

namespace {

// Leaves <body> open for the builder's units; PAGE_END closes it. The charset is declared because
// the texts hold accented letters and the euro sign as UTF-8.
constexpr const char* PAGE_START =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Résultats</title></head><body>";
constexpr const char* PAGE_END = "</body></html>";

// Filler of ordinary French ad text up to `bytes`.
void append_filler(std::string& html, std::size_t bytes) {
    constexpr std::string_view FILLER =
        "texte de remplissage pour la ligne, description de l'appareil, accessoires fournis, "
        "état correct, remise en main propre possible, envoi soigné en colis suivi. ";
    // The target length is fixed before the loop. Whole copies of the text are added and the last
    // one is cut, so exactly `bytes` bytes are appended, and none for 0.
    const std::size_t end = html.size() + bytes;
    while (html.size() < end) {
        html.append(FILLER.substr(0, std::min(FILLER.size(), end - html.size())));
    }
}

// The title goes in unescaped, so it must be free of markup characters. The address is relative
// and unique per id.
std::string ad_link(int id, const std::string& title) {
    return "<a href=\"/itm/" + std::to_string(id) + "\">" + title + "</a>";
}

// The numbers wrap at different periods, so the price stays within 100 to 999: i = 1234 gives id
// 101234, "FT-234" and 434 €. Both links carry the same address, as they belong to one ad.
void append_card(std::string& html, int i) {
    const std::string id = std::to_string(100000 + i);
    html += "<div class=\"card\"><a href=\"/itm/" + id + "\"><img src=\"/img/" + id +
            ".jpg\" alt=\"\"></a><a href=\"/itm/" + id + "\"><h3>Yaesu FT-" +
            std::to_string(i % 1000) +
            " transceiver HF, très bon état</h3></a><p>Occasion · Particulier · Lyon "
            "(69)</p><span class=\"price\">" +
            std::to_string(100 + i % 900) + " €</span></div>\n";
}

}  // namespace

std::string card_page(int ads) {
    std::string html = PAGE_START;
    for (int i = 0; i < ads; ++i) {
        append_card(html, i);
    }
    return html + PAGE_END;
}

std::string card_page_of_size(std::size_t bytes) {
    std::string html = PAGE_START;
    // Only whole cards are added, so the page exceeds `bytes` by less than one card and the
    // closing tags.
    for (int i = 0; html.size() < bytes; ++i) {
        append_card(html, i);
    }
    return html + PAGE_END;
}

std::string flat_page_without_prices(int links) {
    std::string html = PAGE_START;
    for (int i = 0; i < links; ++i) {
        html += ad_link(i, "Yaesu FT-991A annonce sans prix indiqué") +
                " texte de remplissage pour la ligne, description de l'appareil, accessoires "
                "fournis, état correct, remise en main propre possible, envoi soigné en colis "
                "suivi et assuré, notice et carton d'origine, fonctionne parfaitement sur "
                "toutes les bandes<br>\n";
    }
    return html + PAGE_END;
}

std::string flat_page_with_one_price(int links) {
    std::string html = PAGE_START;
    for (int i = 0; i < links; ++i) {
        html += ad_link(i, "Yaesu FT-991A annonce numéro " + std::to_string(i)) +
                " texte de remplissage pour la ligne, description de l'appareil, accessoires "
                "fournis, état correct, remise en main propre possible, envoi soigné en colis "
                "suivi et assuré, notice et carton d'origine, fonctionne parfaitement<br>\n";
    }
    return html + "<p>Prix : 450 €</p>" + PAGE_END;
}

std::string uncuttable_page_with_one_price(int links) {
    // Has its own bare opening, without the charset and title of PAGE_START.
    std::string html = "<!DOCTYPE html><html><body>";
    for (int i = 0; i < links; ++i) {
        html += ad_link(i, "Yaesu FT 710 radio") +
                " radio 1 3 5 7 radio 2 0 9 radio 3 5 radio 7 radio radio 1 3 5 7 radio 2 0 9 "
                "radio 3 5 radio 7 radio radio 1 3 5 7 radio 2 0 9\n";
    }
    return html + "<p>Prix 350 €</p>" + PAGE_END;
}

std::string unclosed_formatting_page(std::size_t bytes) {
    std::string html = std::string(PAGE_START) + "<table>";
    for (int i = 0; html.size() < bytes; ++i) {
        // One row leaves four formatting elements open (<b>, <font>, <b>, <i>) while its cells and
        // the row itself are closed.
        html += "<tr><td><b>" + ad_link(i, "Yaesu FT-" + std::to_string(i % 1000) + " complet") +
                "</td><td><font color=\"red\"><b>" + std::to_string(100 + i % 900) +
                " €</td><td><i>Lyon, très bon état</td></tr>\n";
    }
    return html + "</table>" + PAGE_END;
}

std::string foreign_content_nesting_page(std::size_t bytes) {
    std::string html = std::string(PAGE_START) + "<svg><title>";
    for (int i = 0; html.size() < bytes; ++i) {
        // No <div> is closed, so depth grows with size: at about 65 bytes a level, 16 MiB nests
        // some 250,000 deep.
        html += "<div>" + ad_link(i, "Yaesu FT-991A annonce " + std::to_string(i)) + " " +
                std::to_string(100 + i % 900) + " €";
    }
    return html + PAGE_END;
}

std::string deep_text_page(std::size_t bytes) {
    constexpr int LEVELS = 400;
    std::string html = PAGE_START;
    for (int i = 0; i < LEVELS; ++i) {
        html += "<div>" + ad_link(i, "Yaesu FT-991A annonce " + std::to_string(i)) + " ";
        // Each level gets an equal share of the text: 16 MiB over 400 levels is 41,943 bytes each.
        // The links and tags come on top of `bytes`.
        append_filler(html, bytes / LEVELS);
    }
    html += "Prix : 450 €";
    for (int i = 0; i < LEVELS; ++i) {
        html += "</div>";
    }
    return html + PAGE_END;
}

std::string shared_block_page(std::size_t bytes) {
    std::string html = PAGE_START;
    for (int i = 0; i < 40; ++i) {
        html += ad_link(i, "Yaesu FT-991A annonce " + std::to_string(i)) + "<br>\n";
    }
    // The filler takes what the head and the forty links leave of `bytes`, so `bytes` must be
    // larger than those.
    append_filler(html, bytes - html.size());
    return html + "<p>Prix : 450 €</p>" + PAGE_END;
}

std::string text_before_ads_page(std::size_t bytes) {
    constexpr std::string_view TEXT = "Продаю радио, самовывоз. radio 1 3 5 ";
    std::string html = std::string(PAGE_START) + "<div>";
    for (int i = 0; html.size() < bytes; ++i) {
        html += "<a href=\"/itm/nav\">Раздел</a> ";
        for (int j = 0; j < 10; ++j) {
            html += TEXT;
        }
    }
    // The ads come last and share one <div> and one price with all the text before them.
    for (int i = 0; i < 3; ++i) {
        html += ad_link(900000 + i, "Yaesu FT-817ND portable") + " ";
    }
    return html + "Цена 300 €</div>" + PAGE_END;
}

}  // namespace quorvane::bench
