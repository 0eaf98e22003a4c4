/*
 * Builds ChartsError values from errno codes and turns them into text for the user. The os and
 * io_code makers pass the code through full, which gives a full disk or an exhausted quota the
 * no_space cause. no_space trusts that cause first and searches the text only without it. message
 * puts a prefix chosen by kind before inner, so inner must hold the text without that prefix.
 */
#include <cerrno>
#include <cstring>

#include "charts/charts.h"

namespace navorin::charts {

namespace {
bool full(int err) { return err == ENOSPC || err == EDQUOT; }
}  // namespace

ChartsError ChartsError::os(int err) {
  ChartsError e = io(std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
  if (full(err)) e.cause = Cause::no_space;
  return e;
}

ChartsError ChartsError::os(const std::string& path, int err) {
  ChartsError e = io(path + ": " + std::strerror(err) + " (os error " + std::to_string(err) + ")");
  if (full(err)) e.cause = Cause::no_space;
  return e;
}

// The text is kept as given, without strerror's words; err only decides the cause.
ChartsError ChartsError::io_code(std::string text, int err) {
  ChartsError e = io(std::move(text));
  if (full(err)) e.cause = Cause::no_space;
  return e;
}

bool ChartsError::no_space() const {
  if (cause == Cause::no_space) return true;
  // The compiler's and the store's errors reach here as texts; these are the fixed texts of
  // strerror(ENOSPC), strerror(EDQUOT) and sqlite3_errstr(SQLITE_FULL).
  for (const char* t : {"No space left on device", "Disk quota exceeded", "database or disk is full"})
    if (inner.find(t) != std::string::npos) return true;
  return false;
}

// For Catalog the cause picks between two wordings.
std::string ChartsError::message() const {
  switch (kind) {
    case Kind::Catalog:
      if (cause == Cause::not_catalogue) return "the answer isn't a chart catalogue: " + inner;
      return "catalog isn't valid XML: " + inner;
    case Kind::Db: return inner;
    case Kind::Io: return inner;
    case Kind::Download: return "download failed: " + inner;
    case Kind::Canceled: return "canceled";
    case Kind::Install: return "couldn't install the chart: " + inner;
    case Kind::Read: return "couldn't read the chart: " + inner;
  }
  return inner;
}

}  // namespace navorin::charts
