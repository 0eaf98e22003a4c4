// Downloads from outside servers: HTTPS only, redirects included, with the server's
// certificate and name checked. Header only, for the folders that link libcurl.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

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

}  // namespace navorin
