#pragma once

#include <curl/curl.h>

#include <string>
#include <type_traits>

namespace quorvane {

// The base of each entry in the tables below.
template <typename Value>
struct CurlValueType {
    using type = Value;
};

// The type of the value libcurl reads for an option of curl_easy_setopt or curl_multi_setopt.
// The option's number tells a long, an object pointer (a string unless listed below) or a
// curl_off_t apart; a callback's type, and a pointer that is not a string, are listed.
template <auto option>
struct CurlOptionValue {
    static_assert(option < CURLOPTTYPE_FUNCTIONPOINT || option >= CURLOPTTYPE_OFF_T,
                  "list the callback type of this option below");
    static_assert(option < CURLOPTTYPE_BLOB, "list the value type of this option below");
    using type = std::conditional_t<
        (option < CURLOPTTYPE_OBJECTPOINT), long,
        std::conditional_t<(option < CURLOPTTYPE_FUNCTIONPOINT), const char*, curl_off_t>>;
};
template <>
struct CurlOptionValue<CURLOPT_SHARE> : CurlValueType<CURLSH*> {};
template <>
struct CurlOptionValue<CURLOPT_ERRORBUFFER> : CurlValueType<char*> {};
template <>
struct CurlOptionValue<CURLOPT_HTTPHEADER> : CurlValueType<curl_slist*> {};
template <>
struct CurlOptionValue<CURLOPT_WRITEDATA> : CurlValueType<void*> {};
template <>
struct CurlOptionValue<CURLOPT_HEADERDATA> : CurlValueType<void*> {};
template <>
struct CurlOptionValue<CURLOPT_PREREQDATA> : CurlValueType<void*> {};
template <>
struct CurlOptionValue<CURLOPT_DEBUGDATA> : CurlValueType<void*> {};
template <>
struct CurlOptionValue<CURLOPT_XFERINFODATA> : CurlValueType<void*> {};
template <>
struct CurlOptionValue<CURLOPT_WRITEFUNCTION> : CurlValueType<curl_write_callback> {};
template <>
struct CurlOptionValue<CURLOPT_HEADERFUNCTION> : CurlValueType<curl_write_callback> {};
template <>
struct CurlOptionValue<CURLOPT_PREREQFUNCTION> : CurlValueType<curl_prereq_callback> {};
template <>
struct CurlOptionValue<CURLOPT_DEBUGFUNCTION> : CurlValueType<curl_debug_callback> {};
template <>
struct CurlOptionValue<CURLOPT_XFERINFOFUNCTION> : CurlValueType<curl_xferinfo_callback> {};

// The same for curl_share_setopt, whose options carry no type in their number.
template <CURLSHoption option>
struct CurlShareOptionValue;
// A curl_lock_data, read as an int.
template <>
struct CurlShareOptionValue<CURLSHOPT_SHARE> : CurlValueType<int> {};
template <>
struct CurlShareOptionValue<CURLSHOPT_LOCKFUNC> : CurlValueType<curl_lock_function> {};
template <>
struct CurlShareOptionValue<CURLSHOPT_UNLOCKFUNC> : CurlValueType<curl_unlock_function> {};
template <>
struct CurlShareOptionValue<CURLSHOPT_USERDATA> : CurlValueType<void*> {};

// Where curl_easy_getinfo writes an item, after the type carried in the item's number.
template <CURLINFO info>
struct CurlInfoValue {
    static constexpr int type_bits = info & CURLINFO_TYPEMASK;
    static_assert(type_bits == CURLINFO_STRING || type_bits == CURLINFO_LONG ||
                      type_bits == CURLINFO_SLIST,
                  "add the value type of this item");
    // These share the bits of a list but point to other things.
    static_assert(info != CURLINFO_CERTINFO && info != CURLINFO_TLS_SSL_PTR,
                  "add the value type of this item");
    using type =
        std::conditional_t<type_bits == CURLINFO_STRING, char*,
                           std::conditional_t<type_bits == CURLINFO_LONG, long, curl_slist*>>;
};

// The functions of libcurl that the HTTP session calls, each typed by its declaration in
// curl.h. Linking libcurl and its thirty-odd libraries (TLS, Kerberos, LDAP, SSH...) more
// than doubles the start-up time of every command, when most never make a request: load_curl()
// opens libcurl.so.4 at the first request instead.
//
// curl_easy_setopt and its kin take their value through "...", where nothing checks it against
// the option (curl.h's own checks work in C only) and an int given for a long would be read
// wrongly. Call them through set(), set_share(), set_multi() and info(), which take the option as
// a template argument and accept only the type that libcurl reads for it.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_share_init) share_init;
    decltype(&curl_share_setopt) share_setopt;
    decltype(&curl_share_cleanup) share_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_strerror) multi_strerror;
    decltype(&curl_multi_cleanup) multi_cleanup;

    template <CURLoption option>
    CURLcode set(CURL* easy, typename CurlOptionValue<option>::type value) const {
        return easy_setopt(easy, option, value);
    }
    template <CURLSHoption option>
    CURLSHcode set_share(CURLSH* share, typename CurlShareOptionValue<option>::type value) const {
        return share_setopt(share, option, value);
    }
    template <CURLMoption option>
    CURLMcode set_multi(CURLM* multi, typename CurlOptionValue<option>::type value) const {
        return multi_setopt(multi, option, value);
    }
    template <CURLINFO item>
    CURLcode info(CURL* easy, typename CurlInfoValue<item>::type* value) const {
        return easy_getinfo(easy, item, value);
    }
};

// libcurl once loaded and set up (curl_global_init), or why it could not be.
struct LoadedCurl {
    const CurlApi* api = nullptr;
    std::string error;  // for the user, when api is null
};

// Loads libcurl on the first call, from whichever thread; every call returns that outcome.
const LoadedCurl& load_curl();

}  // namespace quorvane
