#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "data/platforms.h"

// The fixed vocabulary of the domain. The order of every table is part of its meaning:
// drop-down order, detection priority, the order in which aliases apply, the order of a
// sheet's lines.
namespace quorvane {

inline constexpr std::string_view ANY_BRAND = "Toutes";
inline constexpr std::string_view ANY_PLATFORM = "Toutes";
inline constexpr std::string_view ANY_ZONE = "Toutes";
inline constexpr std::string_view ANY_TYPE = "Tous";
inline constexpr std::string_view NO_BRAND = "Non détecté";
inline constexpr std::string_view UNKNOWN_COUNTRY = "Non précisé";

// Zones that name no particular country.
inline constexpr std::array<std::string_view, 4> NO_PARTICULAR_COUNTRY{ANY_ZONE, "Monde", "Europe",
                                                                       ""};

constexpr bool is_no_country(std::string_view zone) {
    for (std::string_view any : NO_PARTICULAR_COUNTRY) {
        if (zone == any) {
            return true;
        }
    }
    return false;
}

inline constexpr std::array<std::string_view, 21> BRANDS{
    "Icom",    "Yaesu",    "Kenwood", "Alinco",  "President", "CRT",    "AnyTone",
    "Midland", "Motorola", "Hytera",  "Baofeng", "TYT",       "Wouxun", "Uniden",
    "Diamond", "Comet",    "Sirio",   "AOR",     "SDRplay",   "Elad",   "FlexRadio",
};

// The first brands of BRANDS that get a quick-brand button.
inline constexpr std::size_t QUICK_BRAND_COUNT = 12;

inline constexpr std::array<std::string_view, 11> TYPES{
    "Transceiver HF", "VHF/UHF", "CB 27 MHz",     "Scanner",       "Antenne",    "Micro",
    "Alimentation",   "Tuner",   "Amplificateur", "Récepteur SDR", "Accessoire",
};

inline constexpr std::array<std::string_view, 11> ZONES{
    "Monde",  "Europe", "France",   "Allemagne",   "Belgique", "Espagne",
    "Suisse", "Italie", "Pays-Bas", "Royaume-Uni", "Asie",
};

// The labels of PLATFORM_TABLE, in its order.
inline constexpr std::array<std::string_view, PLATFORM_TABLE.size()> PLATFORMS = [] {
    std::array<std::string_view, PLATFORM_TABLE.size()> labels{};
    for (std::size_t i = 0; i < PLATFORM_TABLE.size(); ++i) {
        labels[i] = PLATFORM_TABLE[i].label;
    }
    return labels;
}();

struct Alias {
    std::string_view key;
    std::string_view replacement;
};

// Applied by normalize one after the other, each once, on the output of the ones before.
inline constexpr std::array<Alias, 13> ALIASES{{
    {"yeasu", "yaesu"},
    {"yasu", "yaesu"},
    {"ft710", "ft-710"},
    {"ft 710", "ft-710"},
    {"ftdx10", "ftdx-10"},
    {"ic7300", "ic-7300"},
    {"ic 7300", "ic-7300"},
    {"ic9700", "ic-9700"},
    {"ts590", "ts-590"},
    {"ts 590", "ts-590"},
    {"president lincoln", "lincoln"},
    {"lincoln 2", "lincoln ii"},
    {"lincoln ii+", "lincoln ii"},
}};

struct SheetEntry {
    std::string_view name;
    std::string_view value;
};

struct TechSheet {
    std::string_view key;
    std::array<SheetEntry, 7> entries;
};

inline constexpr std::array<TechSheet, 4> TECH_SHEETS{{
    {"ft-710",
     {{{"brand", "Yaesu"},
       {"power", "100 W"},
       {"bands", "HF + 50 MHz"},
       {"modes", "SSB, CW, AM, FM, RTTY, DATA"},
       {"year", "2022"},
       {"weight", "4,5 kg"},
       {"market", "780 à 1250 €"}}}},
    {"ic-7300",
     {{{"brand", "Icom"},
       {"power", "100 W"},
       {"bands", "HF + 50 MHz"},
       {"modes", "SSB, CW, AM, FM, RTTY, DATA"},
       {"year", "2016"},
       {"weight", "4,2 kg"},
       {"market", "650 à 1050 €"}}}},
    {"ts-590",
     {{{"brand", "Kenwood"},
       {"power", "100 W"},
       {"bands", "HF + 50 MHz"},
       {"modes", "SSB, CW, AM, FM, FSK"},
       {"year", "2010"},
       {"weight", "7,4 kg"},
       {"market", "650 à 950 €"}}}},
    {"lincoln ii",
     {{{"brand", "President"},
       {"power", "jusqu'à 35 W selon mode"},
       {"bands", "10/11 m selon version"},
       {"modes", "AM, FM, USB, LSB, CW"},
       {"year", "2014+"},
       {"weight", "1,5 kg"},
       {"market", "180 à 320 €"}}}},
}};

}  // namespace quorvane
