// Chart downloads over HTTPS with libcurl: the body goes to "<destination>.part", which a
// later attempt resumes with a range request guarded by the first response's validator
// (If-Range), so bytes of a changed file are never appended to an old one.
#include <fcntl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "base/base.h"
#include "charts/charts.h"

namespace navorin::charts {

namespace {

// The limit travels as a number beside the text, so a caller needn't parse the message to learn
// it; wrong_length and error_status do the same with their values.
ChartsError too_big(const std::string& url, std::uint64_t limit) {
  ChartsError e = ChartsError::download(url + ": too big");
  e.cause = ChartsError::Cause::too_big;
  e.limit = limit;
  return e;
}

ChartsError wrong_length(const std::string& url, std::uint64_t got, std::uint64_t expected) {
  ChartsError e =
      ChartsError::download(url + ": got " + std::to_string(got) + " bytes, expected " + std::to_string(expected));
  e.cause = ChartsError::Cause::wrong_length;
  e.got = got;
  e.expected = expected;
  return e;
}

ChartsError error_status(std::string text, long status) {
  ChartsError e = ChartsError::download(std::move(text));
  e.cause = ChartsError::Cause::http_status;
  e.status = status;
  return e;
}

// The returned view still points into the caller's buffer. CR and LF go from the end too, so the
// bare "\r\n" that closes the headers trims to nothing, which on_header relies on.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Takes one leading plus sign and then digits only: "+12" gives 12, while "", "-5" and "12a" give
// nullopt. A number too large for 64 bits also gives nullopt, because from_chars reports it
// through ec instead of wrapping.
std::optional<std::uint64_t> decimal(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> file_length(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// State of one download, shared by the callbacks that download_part hands to https_get. cancel and
// progress point at the caller's objects, so a Transfer must not outlive that call. done counts
// the bytes in the part file, resumed ones included, and total is 0 while the length is unknown.
// Whoever stops the transfer records the reason in failure, and sets delete_part if the held bytes
// are of no use to a later attempt.
struct Transfer {
  std::string url, part, validator_path;
  std::optional<std::uint64_t> expected;
  std::uint64_t have = 0, done = 0, total = 0;
  bool ranged = false;  // the request asked for bytes from `have` on
  const CancelFlag* cancel = nullptr;
  const DownloadProgress* progress = nullptr;

  long status = 0;
  std::string etag, last_modified, content_range, content_type;
  std::optional<std::uint64_t> content_length;
  bool decided = false;
  int fd = -1;
  std::optional<ChartsError> failure;
  bool delete_part = false;

  // An empty flag means that the download can't be canceled, so it is tested before it is loaded.
  bool canceled() const { return *cancel && (*cancel)->load(); }

  void report() {
    if (*progress) (*progress)(done, total);
  }

  // The response's status and headers are in; choose what to do with its body.
  bool decide() {
    // Set before the checks, so the response is judged once whatever the outcome.
    decided = true;
    if (status != 200 && status != 206) {
      failure = error_status(url + ": HTTP " + std::to_string(status), status);
      return false;
    }
    // Neither an archive nor the catalogue comes as a web page: a Wi-Fi's sign-in page does.
    if (ascii_lower(content_type).rfind("text/html", 0) == 0) {
      failure = ChartsError::download(url + ": the server sent a web page");
      failure->cause = ChartsError::Cause::web_page;
      return false;
    }
    // With O_NOFOLLOW the open fails if the part path is a symbolic link, so the body is never
    // written through one.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    if (status == 206) {
      // Only a continuation of exactly the bytes held is accepted.
      std::string want = "bytes " + std::to_string(have) + "-";
      // The dash in want ends the number: with 400 bytes held, "bytes 400-999/1000" passes and
      // "bytes 4000-4999/5000" doesn't. A 206 that answers a request without a range is refused
      // too.
      if (!ranged || content_range.rfind(want, 0) != 0) {
        failure = ChartsError::download(url + ": the server resumed at the wrong place");
        delete_part = true;
        return false;
      }
      done = have;
      flags |= O_APPEND;
    } else {
      // A 200 carries the whole file, either because no range was asked for or because the
      // validator no longer matched, so the held bytes are cut off and counting starts again.
      done = 0;
      flags |= O_TRUNC;
      // The validator of this copy, for a later resume.
      std::string v = !etag.empty() && etag.rfind("W/", 0) != 0 ? etag : last_modified;
      ::unlink(validator_path.c_str());
      // A weak ETag ("W/...") is passed over for Last-Modified, since If-Range needs a strong one.
      // With neither, no validator file is left and the next attempt starts from zero.
      if (!v.empty()) {
        if (auto w = write_file_atomic(validator_path, v); !w) {
          failure = ChartsError::io_code(w.message(), errno);
          return false;
        }
      }
    }
    // The caller's size wins over the header. Content-Length of a 206 covers only the rest, so the
    // held bytes are added: 400 held and 600 announced make 1000.
    if (expected)
      total = *expected;
    else if (content_length)
      total = *content_length + done;
    else
      total = 0;
    fd = ::open(part.c_str(), flags, 0666);
    if (fd < 0) {
      failure = ChartsError::os(part, errno);
      return false;
    }
    report();
    return true;
  }

  bool body(const char* data, std::size_t n) {
    // The choice waits for the first body bytes, when the final response's headers are complete;
    // the part file isn't opened or truncated before that.
    if (!decided && !decide()) return false;
    if (canceled()) {
      failure = ChartsError::canceled();
      return false;
    }
    for (std::size_t off = 0; off < n;) {
      // write may take fewer bytes than asked, so the loop goes on from off until the chunk is
      // used up.
      ssize_t w = ::write(fd, data + off, n - off);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        failure = ChartsError::os(part, errno);
        return false;
      }
      off += static_cast<std::size_t>(w);
    }
    done += n;
    // Without a size from the caller, the limit is held against the bytes actually received, not
    // against what a header says.
    if (!expected && done > kUnsizedLimit) {
      failure = too_big(url, kUnsizedLimit);
      delete_part = true;
      return false;
    }
    if (expected && done > *expected) {
      // A server that sends more than the catalogue announced is stopped at once.
      failure = wrong_length(url, done, *expected);
      delete_part = true;
      return false;
    }
    report();
    return true;
  }

  void header(std::string_view line) {
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response (after a redirect or an interim one): forget the last one's headers.
      status = 0;
      etag.clear(), last_modified.clear(), content_range.clear(), content_type.clear(), content_length.reset();
      // The three characters after the first space are the code, so "HTTP/1.1 206 Partial Content"
      // and "HTTP/2 206" both give 206. An unreadable code leaves 0, which decide refuses.
      auto sp = line.find(' ');
      if (sp != std::string_view::npos) {
        auto code = line.substr(sp + 1, 3);
        if (auto v = decimal(code)) status = static_cast<long>(*v);
      }
      return;
    }
    // Only the first colon splits the line, so the colons in a Last-Modified time stay in the
    // value.
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string key = ascii_lower(trim(line.substr(0, colon)));
    std::string_view value = trim(line.substr(colon + 1));
    if (key == "etag") etag = std::string(value);
    else if (key == "last-modified") last_modified = std::string(value);
    else if (key == "content-range") content_range = std::string(value);
    else if (key == "content-type") content_type = std::string(value);
    else if (key == "content-length") {
      bool visible = !value.empty();
      for (char c : value)
        if (c <= ' ' || c > '~') visible = false;
      content_length = visible ? decimal(value) : std::nullopt;
    }
  }
};

// End of a final response's headers: error statuses end the transfer here.
bool on_header(Transfer& t, std::string_view line) {
  t.header(line);
  // A blank line closes the headers. Stopping here keeps an error page out of the part file, which
  // stays as it was for a later resume. Interim and redirect statuses pass, since another response
  // can follow them.
  if (trim(line).empty() && t.status >= 400 && t.status <= 599) {
    t.failure = error_status("http status: " + std::to_string(t.status), t.status);
    return false;
  }
  return true;
}

// TLS refusals are told apart by the verification result, never by the library's wording.
std::string tls_text(long verify) {
  // The chain's verification can succeed while curl still refuses the peer; what failed then is
  // the match of the host name, so X509_V_OK shares the answer of the mismatch codes.
  switch (verify) {
    case X509_V_ERR_CERT_HAS_EXPIRED: return "invalid peer certificate: Expired";
    case X509_V_ERR_CERT_NOT_YET_VALID: return "invalid peer certificate: NotValidYet";
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED: return "invalid peer certificate: UnknownIssuer";
    case X509_V_OK:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return "invalid peer certificate: NotValidForName";
    default: return "invalid peer certificate: verification error " + std::to_string(verify);
  }
}

}  // namespace

HttpAgent http_agent() {
  HttpAgent a;
  a.ca_file = chart_server().ca_file;
  return a;
}

// On success the synced body lies in "<destination>.part", not yet under its final name. After a
// cancel or a broken connection the part file and its validator stay for the next call; a wrong
// length or a wrong range removes them.
Status download_part(const HttpAgent& agent, const std::string& url, const std::string& destination,
                     std::optional<std::uint64_t> expected, const CancelFlag& cancel,
                     const DownloadProgress& progress) {
  if (url.rfind("https://", 0) != 0) return ChartsError::download(url + ": not HTTPS");
  if (expected && *expected > kSizedLimit) return too_big(url, kSizedLimit);
  Transfer t;
  t.url = url;
  t.part = destination + ".part";
  t.validator_path = destination + ".part.validator";
  t.expected = expected;
  t.cancel = &cancel;
  t.progress = &progress;
  // The validator goes first: if removing the part file then fails, the leftover bytes have no
  // validator and can't be resumed. A missing part file counts as removed. On false, errno still
  // holds the reason for the callers.
  auto drop_part = [&] {
    ::unlink(t.validator_path.c_str());
    if (::unlink(t.part.c_str()) != 0 && errno != ENOENT) return false;
    return true;
  };
  t.have = file_length(t.part).value_or(0);
  // A part file of the full size or more leaves no range to ask for. With 1000 expected, 1000 held
  // bytes are dropped and fetched again, while 400 are resumed.
  if (expected && t.have >= *expected) {
    if (!drop_part()) return ChartsError::os(t.part, errno);
    t.have = 0;
  }
  std::string validator;
  if (t.have > 0) {
    auto v = read_whole_file(t.validator_path);
    // A line break inside the validator would split the If-Range header in two, so such a file
    // counts as no validator.
    if (v && !v->empty() && v->find_first_of("\r\n") == std::string::npos) validator = *v;
    if (validator.empty()) {
      // Without a validator the held bytes can't be proved to belong to this file.
      if (!drop_part()) return ChartsError::os(t.part, errno);
      t.have = 0;
    }
  }

  HttpsGet get;
  get.url = url;
  get.user_agent = agent.user_agent;
  get.ca_file = agent.ca_file;
  get.connect_timeout_s = agent.connect_timeout_s;
  get.low_speed_time_s = agent.body_timeout_s;
  // With 400 bytes held this sends "Range: bytes=400-". If-Range makes the server answer 200 with
  // the whole file when the validator no longer matches.
  if (t.have > 0) {
    t.ranged = true;
    get.headers = {"Range: bytes=" + std::to_string(t.have) + "-", "If-Range: " + validator};
  }
  get.on_header = [&t](std::string_view line) { return on_header(t, line); };
  get.on_body = [&t](const char* data, std::size_t n) { return t.body(data, n); };
  // Stops a stalled transfer too; once the body runs, the body checks before each write.
  get.stop = [&t] {
    // A failure already recorded stays, so a late cancel doesn't replace the real reason.
    if (!t.canceled() || t.failure) return false;
    t.failure = ChartsError::canceled();
    return true;
  };
  HttpsAnswer got = https_get(get);
  CURLcode rc = got.code;

  if (rc == CURLE_OK && !t.failure && !t.decided) t.decide();  // a response without a body
  // Can be called on every way out: once closed, fd is -1 and later calls do nothing.
  auto close_part = [&]() -> bool {
    if (t.fd < 0) return true;
    int r = ::close(t.fd);
    t.fd = -1;
    return r == 0;
  };
  // Checked before the curl code, because the recorded failure says exactly why a callback stopped
  // the transfer.
  if (t.failure) {
    close_part();
    if (t.delete_part) drop_part();
    return *t.failure;
  }
  if (rc != CURLE_OK) {
    close_part();
    std::string text = got.error;
    if (rc == CURLE_SSL_CACERT_BADFILE) {
      // Not the network's doing: the certificates that vouch for the server can't be read.
      std::string file = agent.ca_file ? *agent.ca_file : std::string("of the system");
      ChartsError e = ChartsError::download(url + ": the certificate authority file " + file + " can't be read");
      e.cause = ChartsError::Cause::trust_store;
      e.subject = agent.ca_file ? *agent.ca_file : std::string();
      return e;
    }
    if (rc == CURLE_PEER_FAILED_VERIFICATION) text = tls_text(got.verify);
    else if (rc == CURLE_UNSUPPORTED_PROTOCOL) text = "an address that isn't HTTPS was refused";
    else if (rc == CURLE_OPERATION_TIMEDOUT) text = "timed out: " + text;
    ChartsError e = ChartsError::download(url + ": " + text);
    // The body of an accepted response had been promised, so the break counts as a cut connection;
    // the part file is kept.
    if (t.status == 200 || t.status == 206) e.cause = ChartsError::Cause::cut_short;
    return e;
  }
  // No failure and CURLE_OK mean that decide succeeded, so fd is open here. errno is saved because
  // closing may overwrite it.
  if (::fsync(t.fd) != 0) {
    int e = errno;
    close_part();
    return ChartsError::os(t.part, e);
  }
  if (!close_part()) return ChartsError::os(t.part, errno);
  // Too many bytes were caught in body, so this finds a transfer that ended cleanly but short. Its
  // bytes are dropped, and the next attempt starts from zero.
  if (expected && t.done != *expected) {
    if (!drop_part()) return ChartsError::os(t.part, errno);
    return wrong_length(url, t.done, *expected);
  }
  return ok();
}

Status download_file(const HttpAgent& agent, const std::string& url, const std::string& destination,
                     std::optional<std::uint64_t> expected, const CancelFlag& cancel,
                     const DownloadProgress& progress) {
  // Only a complete part file is renamed, and rename replaces the destination in one step, so a
  // reader sees the old file or the new one. After a failure the destination is untouched.
  if (auto r = download_part(agent, url, destination, expected, cancel, progress); !r) return r;
  std::string part = destination + ".part";
  if (::rename(part.c_str(), destination.c_str()) != 0) return ChartsError::os(destination, errno);
  ::unlink((part + ".validator").c_str());
  return ok();
}

}  // namespace navorin::charts
