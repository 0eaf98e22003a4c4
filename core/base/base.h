// Small pieces shared by every core folder: results with plain-English errors, locale-free
// number texts, JSON number writing, white-space trimming, crash-safe file writes, and
// distances and bearings on the sphere (geodesy.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace navorin {

// An error for the user: one plain-English message.
struct Error {
  std::string message;
};

// The error's text for the user, whichever way the error type keeps it.
inline const std::string& error_text(const Error& e) { return e.message; }
template <typename E>
  requires requires(const E& e) { e.message(); }
std::string error_text(const E& e) {
  return e.message();
}

// The value of a step that can fail, or the error E that ended it (GCC 12 has no
// std::expected). An error of another kind that E can be made from is taken as E, so a reader
// built on a lower layer passes that layer's errors on.
template <typename T, typename E>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Outcome(E error) : v_(std::in_place_index<1>, std::move(error)) {}
  template <typename F>
    requires(!std::is_same_v<F, E> && std::is_constructible_v<E, const F&> && !std::is_constructible_v<T, const F&>)
  Outcome(const F& error) : v_(std::in_place_index<1>, E(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

  const E& error() const { return std::get<1>(v_); }
  decltype(auto) message() const { return error_text(error()); }

 private:
  std::variant<T, E> v_;
};

template <typename E>
class [[nodiscard]] Outcome<void, E> {
 public:
  Outcome() = default;
  Outcome(E error) : error_(std::move(error)) {}
  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const E& error() const { return *error_; }
  decltype(auto) message() const { return error_text(*error_); }

 private:
  std::optional<E> error_;
};

// A step whose error is one plain-English message.
template <typename T>
using Result = Outcome<T, Error>;

inline Error make_error(std::string message) { return Error{std::move(message)}; }

// Shortest text that reads back to the same double ("0.1", "1e+21" as std::to_chars writes it).
std::string format_double(double v);
// A double as the state document writes it: shortest round trip, "2.0" for whole numbers,
// plain from 1e-5 to below 1e16, else "1e16" / "1.5e-7"; non-finite values become null.
std::string json_number(double v);
void append_json_number(std::string& out, double v);
// The same, always laid out from the scientific digits (the shortcut's reference).
void append_json_number_laid_out(std::string& out, double v);
// JSON string with the escapes of RFC 8259 (control characters as \u00XX).
void append_json_string(std::string& out, std::string_view s);
std::string json_string(std::string_view s);

// Whole-text number reading without locale: the entire text must be the number.
std::optional<double> parse_double(std::string_view s);
std::optional<std::int64_t> parse_int64(std::string_view s);
std::optional<std::uint64_t> parse_uint64(std::string_view s);

// The text with the Unicode White_Space characters (as UTF-8) cut from both ends.
std::string_view trim_white_space(std::string_view utf8);
// The text with every byte that does not begin a well-formed UTF-8 sequence (overlong forms,
// surrogates and code points past U+10FFFF included) replaced by U+FFFD, so text from outside
// can go into JSON and in front of the user.
std::string replace_invalid_utf8(std::string_view s);

// Writes a file so that a crash leaves either the old or the new contents: the data goes to
// "<path>.part" (created exclusively, not following links), is synced, renamed over the
// path, and the folder is synced. Private files get mode 0600.
Result<void> write_file_atomic(const std::string& path, std::string_view data, bool is_private = false);
// gzip (deflate with a gzip header, level 6) and its inverse. gunzip refuses damaged or
// truncated data and output beyond the limit, so a small hostile file cannot fill memory.
Result<std::string> gzip_compress(std::string_view data);
Result<std::string> gunzip(std::string_view data, std::size_t limit = std::size_t{64} << 20);

// Reads a whole outside file: regular files only (a FIFO or a device named as a file is
// refused before anything waits on it) and no more than `limit` bytes.
constexpr std::size_t kReadLimit = std::size_t{256} << 20;
Result<std::string> read_file(const std::string& path, std::size_t limit = kReadLimit);
// Nesting of JSON texts from outside (styles, GeoJSON, sprite indexes): parsing, walking and
// writing deeper documents recurse, so they are refused before they are parsed.
constexpr int kJsonDepthLimit = 128;
// True when arrays and objects (outside strings) nest deeper than `limit`.
bool json_nested_deeper(std::string_view text, int limit = kJsonDepthLimit);
// The text with A-Z turned to a-z and every other byte kept: for names, keywords and
// protocol texts, never for what a person reads.
std::string ascii_lower(std::string_view s);
// The fixed place-name substitutions applied wherever a charted place name is shown.
std::string substitute_names(std::string_view text);
// "12 MB", "512 kB", "100 bytes": a size for error messages.
std::string size_text(std::size_t bytes);

// Called first on a worker thread that will allocate much: grows the thread's malloc heap
// to about `bytes` in a few steps and gives the memory straight back. glibc grows a new
// thread's heap a page at a time, each step an mprotect that takes the process's memory-map
// lock for writing and so holds up every other thread's page faults; compile workers starting
// together otherwise queue on it.
void reserve_thread_heap(std::size_t bytes = std::size_t{32} << 20);

}  // namespace navorin

// The folder's other headers, for the folders that use them (last: they build on the above).
#include "base/curl_https.h"
#include "base/depth_texts.h"
#include "base/geodesy.h"
#include "base/json_read.h"
#include "base/json_value.h"
#include "base/json_writer.h"
#include "base/view_answers.h"
