/*
 * Tests that concurrent writers and a sudden kill leave a store consistent, using real processes
 * made with fork. Children write runs of adverts through Store; the parent waits for them, reopens
 * the file and checks its counts both through Store and with direct SQL. The expected counts
 * follow from run_ads, which gives every run one shared URL and a fixed number of URLs of its own.
 * The parent opens the store only after the children have ended, so no open connection is carried
 * across a fork.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "services/store/store.h"
#include "store/store_fixtures.h"

// Two processes on one store file, and a process killed in the middle of its writes.
namespace {

using quorvane::Listing;
using quorvane::SqliteDatabase;
using quorvane::Statement;
using quorvane::Store;
using quorvane::testing::ad;
using quorvane::testing::fresh_store_path;
using quorvane::testing::make_store_with_search;
using quorvane::testing::number;

constexpr int ADS_PER_RUN = 200;

// Returns 201 adverts: the shared one, whose times_seen reveals lost updates, and 200 whose URLs
// are unique to writer, run and index. Run 3 of "a" gives the shared advert at 997 and a/3/0 to
// a/3/199 at 100 to 299.
std::vector<Listing> run_ads(const std::string& writer, int run) {
    std::vector<Listing> listings{ad("https://x.example/shared", 1000 - run)};
    for (int i = 0; i < ADS_PER_RUN; ++i) {
        listings.push_back(
            ad("https://x.example/" + writer + "/" + std::to_string(run) + "/" + std::to_string(i),
               100 + i));
    }
    return listings;
}

// Runs `work` in a child process; the child's exit status says whether it threw.
pid_t in_child(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        int status = 0;
        try {
            work();
        } catch (const std::exception& error) {
            fprintf(stderr, "child: %s\n", error.what());
            status = 1;
        }
        // Ends the child here. Returning would let it carry on with the rest of the tests, and
        // exit() would run the handlers and flush the buffers copied from the parent.
        _exit(status);
    }
    return pid;
}

// Gives -1 when a signal ended the child, so a crash is told apart from status 1, an exception
// caught in in_child.
int exit_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StoreProcesses, TwoWritersLoseNoUpdate) {
    // Both make the store and its saved search at once, then write their runs.
    const auto path = fresh_store_path();
    constexpr int RUNS = 25;
    std::vector<pid_t> writers;
    // Both children are started before either is waited for; waiting inside this loop would run
    // them one after the other and test nothing concurrent.
    for (const std::string writer : {"a", "b"}) {
        writers.push_back(in_child([&path, writer] {
            make_store_with_search(path, "shared");
            Store store(path);
            for (int run = 0; run < RUNS; ++run) {
                store.record_run("shared", run_ads(writer, run));
            }
        }));
    }
    for (const pid_t pid : writers) {
        EXPECT_EQ(exit_status(pid), 0);
    }
    Store store(path);
    EXPECT_EQ(store.find_search("shared")->run_count, 2 * RUNS);
    SqliteDatabase db(path);
    EXPECT_EQ(number(db, "SELECT times_seen FROM ads WHERE key = 'https://x.example/shared'"),
              2 * RUNS);
    // 1 shared advert plus 2 * 25 * 200 of their own makes 10001.
    EXPECT_EQ(number(db, "SELECT count(*) FROM ads"), 1 + 2 * RUNS * ADS_PER_RUN);
}

TEST(StoreProcesses, AKilledWriterLeavesWholeRunsOnly) {
    const auto path = fresh_store_path();
    make_store_with_search(path, "killed");
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t writer = in_child([&path, &pipe_fds] {
        close(pipe_fds[0]);
        Store store(path);
        for (int run = 0;; ++run) {
            store.record_run("killed", run_ads("k", run));
            // Tells the parent that this run is committed.
            if (write(pipe_fds[1], "+", 1) != 1) {
                return;
            }
        }
    });
    // The parent must drop its write end: while it stayed open, read() would never report end of
    // file, and the loop below would hang if the child died early.
    close(pipe_fds[1]);
    constexpr int COMMITTED_BEFORE_KILL = 5;
    int committed = 0;
    char byte = 0;
    while (committed < COMMITTED_BEFORE_KILL && read(pipe_fds[0], &byte, 1) == 1) {
        ++committed;
    }
    // SIGKILL cannot be caught, so the child gets no chance to close the store or roll anything
    // back.
    kill(writer, SIGKILL);
    // Waits until the process is really gone, and with it its locks, before the file is opened
    // again.
    waitpid(writer, nullptr, 0);
    close(pipe_fds[0]);
    // Checked only after the child is reaped and the pipe closed, so a failure leaves neither
    // behind.
    ASSERT_EQ(committed, COMMITTED_BEFORE_KILL);

    Store store(path);  // checks the file
    const std::int64_t runs = store.find_search("killed")->run_count;
    // May be greater, as the child can commit more runs between its fifth byte and the kill.
    EXPECT_GE(runs, committed);
    SqliteDatabase db(path);
    Statement check(db, "PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
    // Goes one past the last counted run, which must have no adverts: rows there would come from a
    // run written only in part. With 5 runs, 0 to 4 hold 200 each and run 5 holds none.
    for (int run = 0; run <= runs; ++run) {
        // The closing slash keeps run 1 from also matching run 10.
        const std::string prefix = "https://x.example/k/" + std::to_string(run) + "/";
        Statement ads(db, "SELECT count(*) FROM ads WHERE substr(key, 1, length(?1)) = ?1");
        ads.bind(1, prefix);
        ASSERT_TRUE(ads.step());
        EXPECT_EQ(ads.integer(0), run < runs ? ADS_PER_RUN : 0) << "run " << run;
    }
    EXPECT_EQ(number(db, "SELECT times_seen FROM ads WHERE key = 'https://x.example/shared'"),
              runs);
    EXPECT_EQ(number(db, "SELECT count(*) FROM shown_ads"), 1 + runs * ADS_PER_RUN);
}

}  // namespace
