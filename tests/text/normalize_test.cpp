#include "services/text/normalize.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(Normalize, CanonicalForms) {
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"Récepteur ICOM IC7300", "r cepteur icom ic-7300"},
        {"Yeasu FT710", "yaesu ft-710"},
        {"  Yeasu  FT710 ", "yaesu ft-710"},
        {"VHF/UHF", "vhf uhf"},
        {"President Lincoln 2+", "lincoln ii"},
        {"Icom!", "icom "},
        {"été", " t "},  // accents split words; the result is not trimmed again
        {"\u00A0\tKenwood\u00A0TS-590\u2003", "kenwood ts-590"},
        {"l'ampli 1.2\u202Fkg", "l ampli 1 2 kg"},
        {"STRAßE", "stra e"},  // ß stays one character, not "ss"
        {"ICOM\xFFIC", "icom ic"},
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize(c.text), c.expected) << c.text;
    }
}

// One left-to-right pass per pair: an occurrence that a replacement creates stays.
TEST(Normalize, AliasesAreAppliedOnceEach) {
    EXPECT_EQ(normalize("president president lincoln lincoln"), "president lincoln lincoln");
    EXPECT_EQ(normalize("lincoln ii+ lincoln 2"), "lincoln ii lincoln ii");
}

}  // namespace
}  // namespace quorvane
