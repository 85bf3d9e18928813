#pragma once

#include <string>
#include <string_view>

namespace tessera {

// Scheme and host of the maker's web server; the paths and queries below are fixed.
constexpr const char* Maker_Base_URL = "http://www.norvane.example";

// Intervals of the main window's update-check timer.
constexpr int Update_First_Interval_ms = 60000;
constexpr int Update_Later_Interval_ms = 7200000;

// The version service's URL: <base>/home/download/GetversionSW.asp?nomesw=KQ-2231.
std::string version_request_url(std::string_view base_url = Maker_Base_URL);
// The download page the update links point to.
std::string download_page_url(std::string_view base_url = Maker_Base_URL);
// The maker's home page opened from the main window and the about dialog.
std::string home_page_url(std::string_view base_url = Maker_Base_URL);
// The text of a link label: <a href="URL">text</a>.
std::string link_label_html(std::string_view url, std::string_view text);

// A version text as a number: "1.000" gives 1000, "VER. 1.002" gives 1002; -1 when it holds no valid version
// (fewer than five characters after the first blank, or a non-digit where a digit belongs).
int Conv_Version(std::string_view Ver_str);

// The reply rules: true exactly when `reply` names a version newer than `local_version`.
// An empty reply (every failure of the request) and "VER. 0.000" in any letter case are never newer.
bool is_newer_version(std::string_view reply, std::string_view local_version = "1.000");

struct HttpOptions {
    long connect_timeout_ms = 10000;
    long total_timeout_ms = 30000;
    size_t max_body_bytes = 65536; // a longer answer is no version reply and counts as a failure
};

// One blocking HTTP/1.0 GET: no redirects, no cookies, no proxy. Returns the body of a 2xx answer; every
// failure (no connection, time-out, other status, broken or oversized transfer) gives an empty text.
// Safe to call from a worker thread.
std::string http_get_reply(const std::string& url, const HttpOptions& options = {});

// Asks the version service whether a newer configurator exists; blocks until the answer or a time-out.
bool Check_Version(std::string_view base_url = Maker_Base_URL, const HttpOptions& options = {});

} // namespace tessera
