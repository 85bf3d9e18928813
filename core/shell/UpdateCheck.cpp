/*
 * Decides whether the maker's version service reports a newer configurator, and builds the maker's
 * fixed URLs. Check_Version fetches the service's reply with http_get_reply, which loads libcurl
 * through SharedLibrary on first use and returns an empty text on any failure. Conv_Version turns
 * a version text into a number, and is_newer_version compares the reply's number with the local
 * one, treating an empty or zero reply as not newer.
 */
#include "core/shell/UpdateCheck.h"

#include "core/common/SharedLibrary.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/shell/AppValues.h"

#include <curl/curl.h>

#include <memory>
#include <vector>

namespace tessera {
namespace {

constexpr const char* Accept_Header = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// Byte offsets at which the first `count` code points of a UTF-8 text start.
std::vector<size_t> code_point_starts(std::string_view text, size_t count) {
    std::vector<size_t> starts;
    // Bytes of the form 10xxxxxx continue a code point and are skipped. For "é1.002" the starts
    // are 0, 2, 3, 4, 5: the two-byte é takes offsets 0 and 1.
    for (size_t i = 0; i < text.size() && starts.size() < count; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

struct Body {
    std::string text;
    // Maximum number of body bytes accepted, taken from HttpOptions::max_body_bytes.
    size_t limit;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    // With a limit of 65536 and 65000 bytes held, a 1000-byte chunk is refused whole; returning
    // anything other than n ends the transfer with an error, so http_get_reply gives an empty
    // text.
    if (body->text.size() + n > body->limit)
        return 0; // makes curl fail the transfer
    body->text.append(data, n);
    return n;
}

// libcurl and the two dozen libraries it needs are loaded at the first request, not at every start of the
// program: the first check runs a minute after the start.
struct Curl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

template <typename F> bool resolve(const SharedLibrary& library, const char* name, F& function) {
    // The symbol's address is cast to the exact type of the curl function the field declares.
    function = reinterpret_cast<F>(library.symbol(name));
    return function != nullptr;
}

// nullptr when the library cannot be loaded: every request then fails like one without a connection.
const Curl* curl_library() {
    // Function-local statics are initialised once, even when several threads call this at the same
    // time, so the library is loaded and curl_global_init runs at most once.
    static const SharedLibrary library("libcurl.so.4");
    static Curl curl;
    static const bool ready = [] {
        // The && chain stops at the first symbol that cannot be resolved, and global_init is then
        // never called.
        const bool found =
            resolve(library, "curl_global_init", curl.global_init) && resolve(library, "curl_easy_init", curl.easy_init) &&
            resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
            resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
            resolve(library, "curl_easy_perform", curl.easy_perform) &&
            resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
            resolve(library, "curl_slist_append", curl.slist_append) &&
            resolve(library, "curl_slist_free_all", curl.slist_free_all);
        return found && curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    return ready ? &curl : nullptr;
}

} // namespace

std::string version_request_url(std::string_view base_url) {
    return std::string(base_url) + "/home/download/GetversionSW.asp?nomesw=" + AppValues::SW_Code;
}

std::string download_page_url(std::string_view base_url) {
    return std::string(base_url) + "/Home/download/download.asp#KG-2231";
}

std::string home_page_url(std::string_view base_url) {
    return std::string(base_url) + "/HOME/default.asp?frompg=" + AppValues::SW_Code;
}

std::string link_label_html(std::string_view url, std::string_view text) {
    return "<a href=\"" + std::string(url) + "\">" + std::string(text) + "</a>";
}

// For "VER. 1.002" the text after the first blank is "1.002"; its characters 0, 2, 3, 4 give
// "1002", hence 1002. Without a blank, "1.000" is read whole and gives 1000.
int Conv_Version(std::string_view Ver_str) {
    const size_t blank = Ver_str.find(' ');
    // Only the first blank splits; "VER. 1.002 beta" keeps "1.002 beta" and still reads its first
    // five characters.
    const std::string_view version = trim_view(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    const std::vector<size_t> at = code_point_starts(version, 5);
    if (at.size() < 5)
        return -1;
    // The separator (character 2) is never examined; the four others must be decimal digits.
    const std::string digits{version[at[0]], version[at[2]], version[at[3]], version[at[4]]};
    for (const char c : digits)
        if (!is_digit(c))
            return -1;
    return read_whole_number(digits, -1);
}

bool is_newer_version(std::string_view reply, std::string_view local_version) {
    const std::string upper = trim(to_upper_ascii(reply));
    // The upper-cased text is used only for this test; Conv_Version below gets the reply as
    // received.
    if (upper.empty() || upper == "VER. 0.000")
        return false;
    const int local = Conv_Version(local_version);
    const int remote = Conv_Version(trim_view(reply));
    // For reply "Ver. 1.003" and local "1.000": 1003 > 1000, so true. An unreadable version on
    // either side gives false.
    return local != -1 && remote != -1 && remote > local;
}

std::string http_get_reply(const std::string& url, const HttpOptions& options) {
    const Curl* const api = curl_library();
    if (api == nullptr)
        return {};
    // The handle and the header list are freed through function pointers from the loaded library,
    // since the program does not link libcurl directly.
    const std::unique_ptr<CURL, decltype(api->easy_cleanup)> curl(api->easy_init(), api->easy_cleanup);
    if (!curl)
        return {};
    curl_slist* raw_headers = api->slist_append(nullptr, Accept_Header);
    const std::unique_ptr<curl_slist, decltype(api->slist_free_all)> headers(raw_headers, api->slist_free_all);
    // body and user_agent stay alive until easy_perform returns, because curl keeps pointers to
    // them during the transfer.
    Body body{{}, options.max_body_bytes};
    const std::string user_agent = std::string("Tessera/") + AppValues::SW_Version;

    CURL* h = curl.get();
    const auto set = api->easy_setopt;
    set(h, CURLOPT_URL, url.c_str());
    set(h, CURLOPT_HTTPGET, 1L);
    set(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    set(h, CURLOPT_HTTPHEADER, headers.get());
    set(h, CURLOPT_USERAGENT, user_agent.c_str());
    set(h, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy also overrides the http_proxy and all_proxy environment variables.
    set(h, CURLOPT_PROXY, "");
    set(h, CURLOPT_NOPROXY, "*");
    set(h, CURLOPT_PROTOCOLS_STR, "http,https");
    set(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    set(h, CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
    set(h, CURLOPT_NOSIGNAL, 1L); // signals would reach the GUI's other threads
    set(h, CURLOPT_WRITEFUNCTION, &collect);
    set(h, CURLOPT_WRITEDATA, &body);

    // Any transfer error, including a time-out or a body refused by collect, gives an empty text.
    if (api->easy_perform(h) != CURLE_OK)
        return {};
    long status = 0;
    api->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A 3xx answer also fails here, since redirects are not followed.
    if (status < 200 || status > 299)
        return {};
    return body.text;
}

bool Check_Version(std::string_view base_url, const HttpOptions& options) {
    return is_newer_version(http_get_reply(version_request_url(base_url), options), AppValues::SW_Version);
}

} // namespace tessera
