/*
 * Feeds JSON strings, one per line, to the `classify` command and checks the objects it writes
 * back. Input goes in through `run_classify`, and standard output comes back already split into
 * lines, so `output_lines[i]` is the i-th object written. A refused line leaves no object, which
 * makes the two counts differ.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_run.h"

namespace {

using quorvane::testing::CliRun;

CliRun run_classify(const std::string& input) {
    return quorvane::testing::run_cli({"classify"}, input);
}

nlohmann::json object_of(const std::string& line) {
    return nlohmann::json::parse(line);
}

TEST(ClassifyCommand, WritesOneObjectPerLineInOrder) {
    // The expected text of the first line pins the key order as well as the values. Normalizing
    // turns each `é` into a space, so `été` becomes ` t `. An empty string is still valid input
    // and gets its own object.
    const CliRun run = run_classify("\"Vends Kenwood TS-590 650 €\"\n\"été\"\n\"\"\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(run.output_lines.size(), 3u);
    EXPECT_EQ(run.output_lines[0],
              R"({"text":"Vends Kenwood TS-590 650 €","normalized":"vends kenwood ts-590 650 ",)"
              R"("brand":"Kenwood","model":"TS-590","type":"Transceiver HF","price":650})");
    EXPECT_EQ(object_of(run.output_lines[1])["normalized"], " t ");
    EXPECT_EQ(object_of(run.output_lines[2])["brand"], "Non détecté");
}

TEST(ClassifyCommand, ReportsBadLinesByNumberAndStillWritesTheOthers) {
    const CliRun run = run_classify("\"Icom IC-7300\"\n42\nnot json\n\n\"CHF 300\"\n");

    EXPECT_EQ(run.exit_status, 1);
    ASSERT_EQ(run.output_lines.size(), 2u);
    EXPECT_EQ(object_of(run.output_lines[0])["model"], "IC-7300");
    EXPECT_EQ(object_of(run.output_lines[1])["price"], 300);
    EXPECT_NE(run.errors.find("line 2"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("line 3"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("line 4"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("line 1:"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("line 5"), std::string::npos) << run.errors;
}

TEST(ClassifyCommand, InvalidUtf8IsReplacedBeforeReading) {
    // The lone 0xFF and the 0xC3 without its continuation byte each become one U+FFFD. The one
    // after `1` also keeps that digit out of the price: 950, not 1950.
    const CliRun run = run_classify("\"Icom\xFF IC-7300 1\xC3 950 \xE2\x82\xAC\"\r\n");

    EXPECT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.output_lines.size(), 1u);
    const auto object = object_of(run.output_lines[0]);
    EXPECT_EQ(object["text"], "Icom\uFFFD IC-7300 1\uFFFD 950 €");
    EXPECT_EQ(object["brand"], "Icom");
    EXPECT_EQ(object["price"], 950);
}

TEST(ClassifyCommand, HandlesAVeryLongLine) {
    std::string text;
    // Builds a line of a little over 4 MiB with its only price at the very end, so a truncated
    // read would lose the 1200. The short second line shows that reading goes on after it.
    while (text.size() < (4 << 20)) {
        text += "Yaesu FT-991A ";
    }
    text += "1 200 €";
    const CliRun run = run_classify("\"" + text + "\"\n\"Micro\"\n");

    EXPECT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.output_lines.size(), 2u);
    const auto object = object_of(run.output_lines[0]);
    EXPECT_EQ(object["text"], text);
    EXPECT_EQ(object["model"], "FT-991A");
    EXPECT_EQ(object["price"], 1200);
    EXPECT_EQ(object_of(run.output_lines[1])["type"], "Micro");
}

}  // namespace
