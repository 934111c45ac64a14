#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::testing {

// Pages saved from the platforms by other projects live beside the repository, in
// ../shared/real-pages, and are never copied into it. A clone on its own has no such folder:
// the tests that read those pages skip, and a small fixture of our own covers the same
// behaviour.
std::filesystem::path real_pages_dir();
bool have_real_pages();

// The bytes of one saved page; throws std::runtime_error when it cannot be read.
std::string read_real_page(const std::string& name);

// The .html files of the folder, sorted by name.
std::vector<std::filesystem::path> real_page_files();

}  // namespace quorvane::testing

// Skips the current test when the saved real pages are absent.
#define QUORVANE_REQUIRE_REAL_PAGES()                                       \
    do {                                                                    \
        if (!::quorvane::testing::have_real_pages()) {                      \
            GTEST_SKIP() << "no saved real pages in "                       \
                         << ::quorvane::testing::real_pages_dir().string(); \
        }                                                                   \
    } while (false)
