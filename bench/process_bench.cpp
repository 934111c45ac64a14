// Whole-process timings of `quorvane-cli extract` against a process that only parses the same
// page with gumbo, on generated pages, in one run: medians of several runs, as ratios.
//
//     process_bench QUORVANE_CLI BARE_PARSE [RUNS]

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "generated_pages.h"

namespace {

namespace fs = std::filesystem;
using quorvane::bench::card_page;
using quorvane::bench::card_page_of_size;

constexpr std::size_t MIB = 1024 * 1024;
// A run that takes longer is stopped and reported as such.
constexpr double TIME_LIMIT_SECONDS = 60;

// Result of one child process. When timed_out is set, seconds is only the moment it was stopped,
// not how long the work takes.
struct Run {
    double seconds = 0;
    double peak_mib = 0;
    bool timed_out = false;
};

// Runs the command with its output thrown away; wall time and peak resident memory.
Run run_process(const std::vector<std::string>& command) {
    // Taken before the fork, so process creation and program start-up count in the wall time.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Redirected in the child before execv, because open descriptors pass to the new program
        // while the parent's own output stays untouched.
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(127);
        }
        // execv wants a null-terminated array of pointers. They point into `command`, which
        // outlives the call. There is no PATH search, so the first element must be a path to the
        // program.
        std::vector<char*> argv;
        for (const std::string& arg : command) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the parent sees 127 as a failed run.
        _exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 while the child still runs, which lets the loop check the time
    // limit. Once the child ends, the same call gives its status and the resource use of that
    // child alone. The 200 µs sleep bounds the polling cost and adds about that much to the
    // measured time at worst.
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed.count() > TIME_LIMIT_SECONDS) {
            kill(child, SIGKILL);
            // This wait blocks: it reaps the killed child, so no zombie remains, and fills in its
            // peak memory.
            wait4(child, &status, 0, &usage);
            run.timed_out = true;
            break;
        }
        usleep(200);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    run.seconds = elapsed.count();
    // Linux gives ru_maxrss in KiB, so 51,200 becomes 50 MiB.
    run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // A failed command ends the whole benchmark, since its time would mean nothing. A stopped run
    // is exempt, as its status shows the SIGKILL sent above.
    if (!run.timed_out && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        std::fprintf(stderr, "process_bench: %s failed\n", command.front().c_str());
        std::exit(1);
    }
    return run;
}

// Sorts its own copy, so the caller's order is kept. Seven values give the fourth smallest, four
// values the third (the upper of the middle two). The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One row of the table. `page` and `yardstick` are file paths, and an empty yardstick means that
// `page` is measured against itself. `target` is the ratio aimed at; it is printed beside the
// measured one and does not affect the exit code.
struct Case {
    std::string name;
    std::string page;
    // Bare parse of this page instead, when gumbo alone cannot parse `page` in reasonable time.
    std::string yardstick;
    std::vector<std::string> extract_options;
    double target;
};

std::string write_page(const fs::path& dir, const std::string& name, const std::string& html) {
    const fs::path path = dir / (name + ".html");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is handed out.
    std::ofstream(path, std::ios::binary) << html;
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: process_bench QUORVANE_CLI BARE_PARSE [RUNS]\n");
        return 2;
    }
    const std::string cli = argv[1];
    const std::string bare = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    // The process id keeps the pages of simultaneous benchmarks apart.
    const fs::path dir = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    const auto page = [&](const std::string& name, const std::string& html) {
        return write_page(dir, name, html);
    };
    // Written once and shared by the cases below; the 16 MiB page of cards serves only as a
    // yardstick.
    const std::string cards_5000 = page("cards-5000", card_page(5000));
    const std::string cards_4mb = page("cards-4mb", card_page_of_size(4 * MIB));
    const std::string cards_16mib = page("cards-16mib", card_page_of_size(16 * MIB));
    // Far above the number of ads on these pages, so the limit never cuts the harvest short.
    const std::string all = "--limit=1000000";
    std::vector<Case> cases{
        {"empty page (start-up)", page("empty", ""), "", {}, 2.5},
        {"5,000 cards, every ad", cards_5000, "", {all}, 1.5},
        {"5,000 cards, default limit", cards_5000, "", {}, 1.15},
        {"4 MB of cards, every ad", cards_4mb, "", {all}, 1.5},
        {"flat links without prices",
         page("flat", quorvane::bench::flat_page_without_prices(5000)),
         "",
         {all},
         3},
        {"unclosed formatting cells, 16 MiB",
         page("unclosed", quorvane::bench::unclosed_formatting_page(16 * MIB)),
         cards_16mib,
         {all},
         3},
        {"nesting in <svg><title>, 16 MiB",
         page("foreign", quorvane::bench::foreign_content_nesting_page(16 * MIB)),
         cards_16mib,
         {all},
         3},
        {"400 levels around a large text, 16 MiB",
         page("deep", quorvane::bench::deep_text_page(16 * MIB)),
         cards_16mib,
         {all},
         3},
        {"40 ads sharing one block, 16 MiB",
         page("shared", quorvane::bench::shared_block_page(16 * MIB)),
         cards_16mib,
         {all},
         3},
        {"text before three ads, 16 MiB",
         page("before", quorvane::bench::text_before_ads_page(16 * MIB)),
         cards_16mib,
         {all, "--terms=yaesu"},
         3},
    };

    // A child's peak memory counts what it was at the fork, a copy of this process: the pages
    // are on disk now, so their memory goes back to the system first.
    malloc_trim(0);

    std::printf("%-40s %9s %10s %10s %7s %7s %9s\n", "page", "size", "bare ms", "extract ms",
                "ratio", "target", "peak MiB");
    // Flushed before each fork, so that no child writes what the parent has buffered.
    std::fflush(stdout);
    for (const Case& c : cases) {
        const std::string yardstick = c.yardstick.empty() ? c.page : c.yardstick;
        std::vector<std::string> extract{cli, "extract", "--platform=eBay",
                                         "--url=https://www.ebay.fr/sch/i.html?_nkw=x"};
        extract.insert(extract.end(), c.extract_options.begin(), c.extract_options.end());
        extract.push_back(c.page);
        std::vector<double> bare_times;
        std::vector<double> extract_times;
        double peak = 0;
        bool timed_out = false;
        // The two programs alternate, so a change in machine load during the runs touches both
        // medians. After a time-out the case stops, rather than spend up to another minute per
        // run.
        for (int i = 0; i < runs && !timed_out; ++i) {
            bare_times.push_back(run_process({bare, yardstick}).seconds);
            const Run run = run_process(extract);
            extract_times.push_back(run.seconds);
            peak = std::max(peak, run.peak_mib);
            timed_out = run.timed_out;
        }
        const double bare_ms = median(bare_times) * 1000;
        const double extract_ms = median(extract_times) * 1000;
        // The size of the extracted page, in MiB, even when the bare parse reads another one.
        const double size = static_cast<double>(fs::file_size(c.page)) / MIB;
        if (timed_out) {
            // A stopped case has no meaningful ratio, so a dash stands in its place; the bare time
            // and the peak are still real.
            std::printf("%-40s %7.2f M %10.1f %10s %7s %7.2f %9.0f\n", c.name.c_str(), size,
                        bare_ms, "> 60 s", "-", c.target, peak);
        } else {
            // The ratio divides the medians: 30 ms of extraction over 20 ms of bare parsing prints
            // 1.50.
            std::printf("%-40s %7.2f M %10.1f %10.1f %7.2f %7.2f %9.0f\n", c.name.c_str(), size,
                        bare_ms, extract_ms, extract_ms / bare_ms, c.target, peak);
        }
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
