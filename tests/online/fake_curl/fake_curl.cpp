// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for libcurl, loaded by the transport under test in its place: it records the
// options set, refuses the ones it is told to refuse (as a library that does not know
// them), and answers every exchange with an empty 200 response.
#define CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include <cstdarg>
#include <set>

namespace {

std::set<int> refused;
std::set<int> setOptions;
int performs = 0;
int easyHandle = 0;
curl_slist node{};

}  // namespace

extern "C" {

// The test's controls.
__attribute__((visibility("default"))) void fake_curl_reset() {
    refused.clear();
    setOptions.clear();
    performs = 0;
}
__attribute__((visibility("default"))) void fake_curl_refuse(int option) {
    refused.insert(option);
}
__attribute__((visibility("default"))) int fake_curl_was_set(int option) {
    return setOptions.count(option) ? 1 : 0;
}
__attribute__((visibility("default"))) int fake_curl_performs() {
    return performs;
}

CURL* curl_easy_init() {
    return &easyHandle;
}
CURLcode curl_easy_setopt(CURL*, CURLoption option, ...) {
    if (refused.count(option)) return CURLE_UNKNOWN_OPTION;
    setOptions.insert(option);
    return CURLE_OK;
}
CURLcode curl_easy_perform(CURL*) {
    ++performs;
    return CURLE_OK;
}
CURLcode curl_easy_getinfo(CURL*, CURLINFO info, ...) {
    va_list arguments;
    va_start(arguments, info);
    if (info == CURLINFO_RESPONSE_CODE) *va_arg(arguments, long*) = 200;
    va_end(arguments);
    return CURLE_OK;
}
const char* curl_easy_strerror(CURLcode) {
    return "refused by the stand-in";
}
curl_slist* curl_slist_append(curl_slist*, const char*) {
    return &node;
}
void curl_slist_free_all(curl_slist*) {}
void curl_easy_cleanup(CURL*) {}
}
