// Downloads from outside servers: HTTPS only, redirects included, with the server's
// certificate and name checked. Header only, for the folders that link libcurl.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorin {

// `ca_file`, when given, replaces the system's certificate authorities (a mirror's or a test's).
inline void curl_https_only(CURL* c, const std::optional<std::string>& ca_file) {
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file->c_str());
  // Threads doing blocking work must not get signals from name lookups.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

// One GET over HTTPS, as the chart and forecast downloads make it. The callbacks run on the
// calling thread; one that answers false ends the transfer (CURLE_WRITE_ERROR, or
// CURLE_ABORTED_BY_CALLBACK for `stop`).
struct HttpsGet {
  std::string url, user_agent = "Navorin/0.1.0";
  std::optional<std::string> ca_file;
  long connect_timeout_s = 20;
  long total_timeout_s = 0;     // the whole request; 0 for none
  long low_speed_time_s = 0;    // a body that stalls this long ends; 0 for no such limit
  std::vector<std::string> headers;
  std::function<bool(std::string_view line)> on_header;  // each header line as it comes
  std::function<bool(const char* data, std::size_t n)> on_body;
  std::function<bool()> stop;  // asked now and then, also while nothing arrives
};

struct HttpsAnswer {
  CURLcode code = CURLE_FAILED_INIT;
  long status = 0;  // the last response's status, 0 when none came
  long verify = 0;  // the certificate check's result (X509_V_*)
  std::string error;  // the client's own words for `code`, empty on success
};

inline HttpsAnswer https_get(const HttpsGet& req) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpsAnswer a;
  CURL* c = curl_easy_init();
  if (!c) {
    a.error = "couldn't start the HTTP client";
    return a;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const auto& h : req.headers) headers = curl_slist_append(headers, h.c_str());
  using Header = std::size_t (*)(char*, std::size_t, std::size_t, void*);
  using Xfer = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  Header on_header = [](char* d, std::size_t size, std::size_t n, void* u) -> std::size_t {
    const auto* r = static_cast<const HttpsGet*>(u);
    return !r->on_header || r->on_header(std::string_view(d, size * n)) ? size * n : 0;
  };
  Header on_body = [](char* d, std::size_t size, std::size_t n, void* u) -> std::size_t {
    const auto* r = static_cast<const HttpsGet*>(u);
    return !r->on_body || r->on_body(d, size * n) ? size * n : 0;
  };
  Xfer on_progress = [](void* u, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
    const auto* r = static_cast<const HttpsGet*>(u);
    return r->stop && r->stop() ? 1 : 0;
  };
  auto* user = const_cast<HttpsGet*>(&req);
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_https_only(c, req.ca_file);
  curl_easy_setopt(c, CURLOPT_USERAGENT, req.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, req.connect_timeout_s);
  if (req.total_timeout_s > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, req.total_timeout_s);
  if (req.low_speed_time_s > 0) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, req.low_speed_time_s);
  }
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 65536L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, user);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, user);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, user);
  a.code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
  curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &a.verify);
  curl_easy_cleanup(c);
  curl_slist_free_all(headers);
  if (a.code != CURLE_OK) a.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(a.code));
  return a;
}

}  // namespace navorin
