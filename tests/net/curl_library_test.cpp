#include "services/net/curl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Whether set<option>() takes a Value: the checks that curl.h makes in C alone.
template <auto option, typename Value>
concept Settable = requires(const CurlApi& curl, CURL* easy, Value value) {
    curl.set<option>(easy, value);
};

// An int is converted to the long that libcurl reads, where "..." would pass it as it is.
static_assert(Settable<CURLOPT_MAXREDIRS, int>);
static_assert(!Settable<CURLOPT_MAXREDIRS, const char*>);
static_assert(Settable<CURLOPT_URL, const char*>);
static_assert(!Settable<CURLOPT_URL, long>);
// Object pointers other than strings are only those listed.
static_assert(Settable<CURLOPT_HTTPHEADER, curl_slist*>);
static_assert(!Settable<CURLOPT_HTTPHEADER, const char*>);
static_assert(!Settable<CURLOPT_WRITEDATA, const char*>);
// A callback of another type, however close.
static_assert(Settable<CURLOPT_HEADERFUNCTION, curl_write_callback>);
static_assert(!Settable<CURLOPT_XFERINFOFUNCTION, curl_progress_callback>);
static_assert(!Settable<CURLOPT_DEBUGFUNCTION, void*>);

template <CURLINFO item, typename Value>
concept Readable = requires(const CurlApi& curl, CURL* easy, Value* value) {
    curl.info<item>(easy, value);
};

static_assert(Readable<CURLINFO_RESPONSE_CODE, long>);
static_assert(!Readable<CURLINFO_RESPONSE_CODE, int>);
static_assert(!Readable<CURLINFO_EFFECTIVE_URL, long>);
static_assert(Readable<CURLINFO_COOKIELIST, curl_slist*>);

TEST(CurlLibrary, LoadsOnceAndCallsIntoLibcurl) {
    const LoadedCurl& loaded = load_curl();
    ASSERT_NE(loaded.api, nullptr) << loaded.error;
    EXPECT_EQ(&load_curl(), &loaded);
    EXPECT_EQ(std::string(loaded.api->easy_strerror(CURLE_OK)), "No error");
    CURL* easy = loaded.api->easy_init();
    ASSERT_NE(easy, nullptr);
    EXPECT_EQ(loaded.api->set<CURLOPT_MAXREDIRS>(easy, 3), CURLE_OK);
    EXPECT_EQ(loaded.api->set<CURLOPT_URL>(easy, "https://www.ebay.fr/"), CURLE_OK);
    long status = -1;
    EXPECT_EQ(loaded.api->info<CURLINFO_RESPONSE_CODE>(easy, &status), CURLE_OK);
    EXPECT_EQ(status, 0);  // nothing received yet
    loaded.api->easy_cleanup(easy);
}

}  // namespace
}  // namespace quorvane
