/*
 * Turns JSON text into values, reads members out of them with a fallback for what is absent or of
 * the wrong kind, and converts between JSON and Qt's variants. Two value types run side by side,
 * nlohmann's (Json) and Boost's (Value), with lookup helpers of the same names. Text for a Value
 * goes first through a small strict reader and falls back to a full parser kept per thread.
 * Another path cuts text into views of members or elements without building values; those views
 * point into the caller's text, which must outlive them.
 */
#include "json_variant.h"

#include <QHash>
#include <QJSValue>
#include <QMetaType>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/src.hpp>  // Boost.JSON compiled into this one file
#include <charconv>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string>
#include <unordered_map>

namespace navorin::app {

namespace {
// The lookups below return references, so what they give for a missing member must live on. This
// one and the next two are built on first use and never change.
const Json& emptyObject() {
  static const Json v = Json::object();
  return v;
}
const Json& emptyArray() {
  static const Json v = Json::array();
  return v;
}
const Json& nullJson() {
  static const Json v;
  return v;
}
}  // namespace

// Recurses through toMap and toList, so the call depth follows the nesting. Integers that fit 32
// bits become int whether they were stored signed or unsigned.
QVariant toVariant(const Json& v) {
  switch (v.type()) {
    case Json::value_t::object: return toMap(v);
    case Json::value_t::array: return toList(v);
    case Json::value_t::string: return QString::fromStdString(v.get_ref<const std::string&>());
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: {
      auto n = v.get<std::int64_t>();
      // 2147483647 comes out as int, 2147483648 as qlonglong.
      if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
      return QVariant::fromValue<qlonglong>(n);
    }
    case Json::value_t::number_unsigned: {
      auto n = v.get<std::uint64_t>();
      if (n <= INT32_MAX) return static_cast<int>(n);
      return QVariant::fromValue<qulonglong>(n);
    }
    case Json::value_t::number_float: return v.get<double>();
    // Null becomes a valid variant holding nullptr, which fromVariant turns back into null.
    default: return QVariant::fromValue(nullptr);
  }
}

QVariantMap toMap(const Json& v) {
  QVariantMap m;
  if (!v.is_object()) return m;
  for (auto it = v.begin(); it != v.end(); ++it) m.insert(QString::fromStdString(it.key()), toVariant(it.value()));
  return m;
}

QVariantList toList(const Json& v) {
  QVariantList l;
  if (!v.is_array()) return l;
  l.reserve(static_cast<qsizetype>(v.size()));
  for (const auto& e : v) l.append(toVariant(e));
  return l;
}

// Goes by the variant's exact type, since JSON keeps numbers, texts and booleans apart; lists and
// maps recurse.
Json fromVariant(const QVariant& in) {
  QVariant value = in;
  // A value from the JavaScript engine is unwrapped first, or the switch would see only the
  // wrapper's type and miss the number, list or map inside.
  if (value.metaType() == QMetaType::fromType<QJSValue>()) value = value.value<QJSValue>().toVariant();
  if (!value.isValid() || value.isNull()) {
    // A null string is still text.
    if (value.metaType().id() == QMetaType::QString) return "";
    return nullptr;
  }
  switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    // Kept unsigned: 18446744073709551615 passed through int64 would become -1.
    case QMetaType::ULongLong: return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      double d = value.toDouble();
      if (!std::isfinite(d)) return nullptr;  // JSON has no such number
      return d;
    }
    case QMetaType::QString: return value.toString().toStdString();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      Json a = Json::array();
      for (const auto& e : value.toList()) a.push_back(fromVariant(e));
      return a;
    }
    case QMetaType::QVariantMap: {
      Json o = Json::object();
      const auto m = value.toMap();
      for (auto it = m.begin(); it != m.end(); ++it) o[it.key().toStdString()] = fromVariant(it.value());
      return o;
    }
    case QMetaType::Nullptr: return nullptr;
    default:
      // Other containers that Qt can turn into a list become arrays. What remains becomes its
      // text, which is empty when Qt has no text form for the type.
      if (value.canConvert<QVariantList>() && value.metaType().id() != QMetaType::QString) {
        Json a = Json::array();
        for (const auto& e : value.toList()) a.push_back(fromVariant(e));
        return a;
      }
      return value.toString().toStdString();
  }
}

// Compact, with no space between tokens. Bytes that are not valid UTF-8 are replaced; under the
// library's default handler dump would throw on them.
std::string canonicalString(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }
QByteArray canonical(const Json& v) { return QByteArray::fromStdString(canonicalString(v)); }

// The base of the lookups below. The reference points into o, or to the shared null when o is no
// object or lacks the key, so o must outlive it. An absent member and one holding null look the
// same.
const Json& member(const Json& o, const char* key) {
  if (!o.is_object()) return nullJson();
  auto it = o.find(key);
  return it == o.end() ? nullJson() : *it;
}
// A member of another kind counts as absent, so calls can be chained: objectAt(objectAt(o, "a"),
// "b") ends at the empty object when either step finds none.
const Json& objectAt(const Json& o, const char* key) {
  const Json& m = member(o, key);
  return m.is_object() ? m : emptyObject();
}
const Json& arrayAt(const Json& o, const char* key) {
  const Json& m = member(o, key);
  return m.is_array() ? m : emptyArray();
}
QString textAt(const Json& o, const char* key) {
  const Json& m = member(o, key);
  return m.is_string() ? QString::fromStdString(m.get_ref<const std::string&>()) : QString();
}
// Only a real true counts: 1 and "true" give false.
bool boolAt(const Json& o, const char* key) {
  const Json& m = member(o, key);
  return m.is_boolean() && m.get<bool>();
}
double numberAt(const Json& o, const char* key, double otherwise) {
  const Json& m = member(o, key);
  return m.is_number() ? m.get<double>() : otherwise;
}
qint64 integerAt(const Json& o, const char* key, qint64 otherwise) {
  const Json& m = member(o, key);
  if (m.is_number_integer()) return m.get<std::int64_t>();
  if (m.is_number_float()) {
    double d = m.get<double>();
    // The bound lies just below 2^63, about 9.223e18, since casting a double outside the int64
    // range is undefined. The cast cuts toward zero: 2.9 gives 2, -2.9 gives -2.
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<qint64>(d);
  }
  return otherwise;
}

// Without exceptions, bad text parses to a discarded value. That is no object either, so broken
// text and a valid array both end as {}, and callers can look members up without a test.
Json parseObject(std::string_view text) {
  Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_object()) return Json::object();
  return doc;
}

// ---- Boost.JSON values ----

namespace {

const Value& nullValue() {
  static const Value v;
  return v;
}
const Value& emptyObjectValue() {
  static const Value v = boost::json::object();
  return v;
}
const Value& emptyArrayValue() {
  static const Value v = boost::json::array();
  return v;
}

QString text(const boost::json::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

namespace {
// With is_transparent here and equal_to<> in the map, a string_view is looked up without first
// building a std::string.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
}  // namespace

// Spares decoding a repeated key from UTF-8 again. Each thread has its own map, so no lock is
// needed. The reference points into that map: later insertions leave it valid, a clear does not.
const QString& keyString(std::string_view key) {
  // Keys come from our own documents: a few hundred names, kept for the thread's life (a
  // foreign document with endless new keys stops being remembered past a bound).
  thread_local std::unordered_map<std::string, QString, KeyHash, std::equal_to<>> keys;
  auto it = keys.find(key);
  if (it != keys.end()) return it->second;
  // Tested before the insertion: with 20001 names held, the next new one empties the map and
  // becomes its only entry.
  if (keys.size() > 20000) keys.clear();
  return keys.emplace(std::string(key), QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())))
      .first->second;
}

// Gives the same variant types as the Json overload, so code that takes the variants need not know
// which parser read the text.
QVariant toVariant(const Value& v) {
  switch (v.kind()) {
    case boost::json::kind::object: return toMap(v);
    case boost::json::kind::array: return toList(v);
    case boost::json::kind::string: return text(v.get_string());
    case boost::json::kind::bool_: return v.get_bool();
    case boost::json::kind::int64: {
      const std::int64_t n = v.get_int64();
      if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
      return QVariant::fromValue<qlonglong>(n);
    }
    case boost::json::kind::uint64: {
      const std::uint64_t n = v.get_uint64();
      if (n <= INT32_MAX) return static_cast<int>(n);
      return QVariant::fromValue<qulonglong>(n);
    }
    case boost::json::kind::double_: return v.get_double();
    case boost::json::kind::null: break;
  }
  return QVariant::fromValue(nullptr);
}

QVariantMap toMap(const Value& v) {
  QVariantMap m;
  if (!v.is_object()) return m;
  for (const auto& kv : v.get_object()) m.insert(keyString(kv.key()), toVariant(kv.value()));
  return m;
}

QVariantList toList(const Value& v) {
  QVariantList l;
  if (!v.is_array()) return l;
  const auto& a = v.get_array();
  l.reserve(static_cast<qsizetype>(a.size()));
  for (const auto& e : a) l.append(toVariant(e));
  return l;
}

namespace {

// The small values a moving ship's members hold (a number, a word, a plain text, or an
// object of those such as a position), read straight from the text; null when the text is
// anything else, which the full parser then reads. Numbers come out as Boost.JSON's parser
// gives them: integers as int64 (uint64 above its range), anything with a point or an
// exponent as double.
bool quickScalar(const char*& p, const char* end, Value& out) {
  // p moves and out is written only on success, so a caller can drop the attempt and give the
  // whole text to the parser.
  if (p == end) return false;
  const char c = *p;
  if (c == '"') {
    const char* q = p + 1;
    while (q < end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20 &&
           static_cast<unsigned char>(*q) < 0x80)
      ++q;
    if (q == end || *q != '"') return false;  // escapes, control or non-ASCII text: the parser's
    out = boost::json::string(boost::json::string_view(p + 1, static_cast<std::size_t>(q - p - 1)));
    p = q + 1;
    return true;
  }
  // Leaves p in place on a mismatch. What follows the word is for the caller to judge: truex
  // passes here and fails there on the x.
  auto word = [&](std::string_view w) {
    if (static_cast<std::size_t>(end - p) < w.size() || std::string_view(p, w.size()) != w) return false;
    p += w.size();
    return true;
  };
  if (c == 't') return word("true") ? (out = true, true) : false;
  if (c == 'f') return word("false") ? (out = false, true) : false;
  if (c == 'n') return word("null") ? (out = nullptr, true) : false;
  if (c != '-' && (c < '0' || c > '9')) return false;
  const char* q = p + (c == '-');
  // JSON's number: no leading zeros, digits after a point and in an exponent.
  if (q == end || *q < '0' || *q > '9') return false;
  // 0 and 0.5 go on, 01 is refused.
  if (*q == '0' && q + 1 < end && q[1] >= '0' && q[1] <= '9') return false;
  while (q < end && *q >= '0' && *q <= '9') ++q;
  // A point or an exponent makes a double even of a whole value: 1.0 and 1e3 do not become
  // integers.
  bool real = false;
  if (q < end && *q == '.') {
    real = true;
    ++q;
    if (q == end || *q < '0' || *q > '9') return false;
    while (q < end && *q >= '0' && *q <= '9') ++q;
  }
  if (q < end && (*q == 'e' || *q == 'E')) {
    real = true;
    ++q;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q == end || *q < '0' || *q > '9') return false;
    while (q < end && *q >= '0' && *q <= '9') ++q;
  }
  // -2.2250738585072014e-308 has 24 characters and still passes.
  if (q - p > 24) return false;  // long numbers: the parser's rounding rules
  if (!real) {
    std::int64_t i = 0;
    auto r = std::from_chars(p, q, i);
    // 9223372036854775808 gives an error code here, and the full parser then makes it a uint64.
    if (r.ec == std::errc() && r.ptr == q && !(i == 0 && c == '-')) {
      out = i;
      p = q;
      return true;
    }
    return false;  // out of range, or minus zero: the parser's choice of kind
  }
  double d = 0;
  auto r = std::from_chars(p, q, d);
  // 1e999 fits the grammar above but no finite double, so it is refused too.
  if (r.ec != std::errc() || r.ptr != q || !std::isfinite(d)) return false;
  out = d;
  p = q;
  return true;
}

// Reads a lone scalar or one flat object with no space between tokens; a nested object, an array
// or a stray blank gives false, and parseValue takes the slower way. For {"x":1,"y":2.5} each
// round of the loop reads a key, the colon and a value, then a comma or the closing brace.
bool quickValue(std::string_view text, Value& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  if (p < end && *p == '{') {
    boost::json::object o(2);  // most are positions: room for both at once
    ++p;
    if (p < end && *p == '}') {
      out = std::move(o);
      return p + 1 == end;
    }
    for (;;) {
      if (p == end || *p != '"') return false;
      const char* k = p + 1;
      while (k < end && *k != '"' && *k != '\\' && static_cast<unsigned char>(*k) >= 0x20) ++k;
      if (k == end || *k != '"') return false;
      const boost::json::string_view key(p + 1, static_cast<std::size_t>(k - p - 1));
      p = k + 1;
      if (p == end || *p != ':') return false;
      ++p;
      Value v;
      if (!quickScalar(p, end, v)) return false;
      if (o.contains(key)) return false;  // a repeated key: the parser's rule
      o.emplace(key, std::move(v));
      if (p == end) return false;
      if (*p == '}') {
        out = std::move(o);
        return p + 1 == end;
      }
      if (*p != ',') return false;
      ++p;
    }
  }
  // A scalar must fill the text to its end: 12 passes, 12 followed by a blank does not.
  return quickScalar(p, end, out) && p == end;
}

}  // namespace

// The object case of quickValue, into spans and values rather than an object.
bool parseSmallObject(std::string_view text, std::string_view* keys, Value* values, std::size_t room, std::size_t& n) {
  // n counts the pairs stored so far. On false some may already be stored, so the arrays count
  // only when the result is true. The keys point into text and need no unescaping, as a backslash
  // is refused.
  n = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  if (p == end || *p != '{') return false;
  ++p;
  if (p < end && *p == '}') return p + 1 == end;
  for (;;) {
    // With room for two, a third member fails here before anything is written past the arrays. A
    // trailing comma fails on the quote test.
    if (n == room || p == end || *p != '"') return false;
    const char* k = p + 1;
    while (k < end && *k != '"' && *k != '\\' && static_cast<unsigned char>(*k) >= 0x20) ++k;
    if (k == end || *k != '"') return false;
    const std::string_view key(p + 1, static_cast<std::size_t>(k - p - 1));
    for (std::size_t i = 0; i < n; ++i)
      if (keys[i] == key) return false;  // a repeated key: the parser's rule
    p = k + 1;
    if (p == end || *p != ':') return false;
    ++p;
    if (!quickScalar(p, end, values[n])) return false;
    keys[n++] = key;
    if (p == end) return false;
    if (*p == '}') return p + 1 == end;
    if (*p != ',') return false;
    ++p;
  }
}

// Builds values as Boost.JSON's parser reads the text, but its numbers with std::from_chars:
// Boost 1.81 rounds some 17-digit numbers to a neighbour (about one in eleven, measured),
// and the document's numbers are exact shortest round trips that must come back exactly.
struct ExactHandler {
  // -1 becomes the largest size_t, so these set no practical limit on sizes.
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  // A stack: finished values wait here until their array or object closes and takes them off the
  // end. For [1,[2,3]] it grows to 1, 2, 3, shrinks to 1, [2,3] at the inner bracket and to one
  // array at the outer.
  std::vector<Value> values;
  // Names of members whose objects are still open, the innermost object's last.
  std::vector<std::string> keys;
  // Pieces of a text or number that the parser hands over in parts; both are empty again once the
  // token is complete.
  std::string part, number;

  // Keeps the vectors' memory for the next text. It must also run after a failure, which can leave
  // half-read pieces in part and number.
  void clear() {
    values.clear();
    keys.clear();
    part.clear();
    number.clear();
  }
  using ec_t = boost::system::error_code;
  using sv = boost::json::string_view;
  bool on_document_begin(ec_t&) { return true; }
  bool on_document_end(ec_t&) { return true; }
  bool on_array_begin(ec_t&) { return true; }
  bool on_array_end(std::size_t n, ec_t&) {
    boost::json::array a;
    a.reserve(n);
    // The last n values are this array's own, in order, since inner arrays and objects have
    // already shrunk to one value each.
    for (std::size_t i = values.size() - n; i < values.size(); ++i) a.push_back(std::move(values[i]));
    values.resize(values.size() - n);
    values.emplace_back(std::move(a));
    return true;
  }
  bool on_object_begin(ec_t&) { return true; }
  bool on_object_end(std::size_t n, ec_t&) {
    boost::json::object o(n);
    // Each member added one key and one value, so the two tails of length n line up: {"a":1,"b":2}
    // has keys a, b beside values 1, 2.
    const std::size_t v0 = values.size() - n, k0 = keys.size() - n;
    for (std::size_t i = 0; i < n; ++i) o.insert_or_assign(keys[k0 + i], std::move(values[v0 + i]));  // the last of a repeated key
    values.resize(v0);
    keys.resize(k0);
    values.emplace_back(std::move(o));
    return true;
  }
  bool on_key_part(sv s, std::size_t, ec_t&) {
    part.append(s.data(), s.size());
    return true;
  }
  bool on_key(sv s, std::size_t, ec_t&) {
    part.append(s.data(), s.size());
    keys.push_back(std::move(part));
    // A moved-from string has no promised content, so it is cleared before the next token appends
    // to it.
    part.clear();
    return true;
  }
  bool on_string_part(sv s, std::size_t, ec_t&) {
    part.append(s.data(), s.size());
    return true;
  }
  bool on_string(sv s, std::size_t, ec_t&) {
    part.append(s.data(), s.size());
    values.emplace_back(boost::json::string(part));
    part.clear();
    return true;
  }
  bool on_number_part(sv s, ec_t&) {
    number.append(s.data(), s.size());
    return true;
  }
  bool on_int64(std::int64_t i, sv, ec_t&) {
    number.clear();
    values.emplace_back(i);
    return true;
  }
  bool on_uint64(std::uint64_t u, sv, ec_t&) {
    number.clear();
    values.emplace_back(u);
    return true;
  }
  bool on_double(double d, sv s, ec_t&) {
    number.append(s.data(), s.size());
    double exact = d;
    // Reads the whole number text again. When that fails, as for a value outside a double's range,
    // the parser's own d is kept.
    const auto r = std::from_chars(number.data(), number.data() + number.size(), exact);
    values.emplace_back(r.ec == std::errc() ? exact : d);
    number.clear();
    return true;
  }
  bool on_bool(bool b, ec_t&) {
    values.emplace_back(b);
    return true;
  }
  bool on_null(ec_t&) {
    values.emplace_back(nullptr);
    return true;
  }
  bool on_comment_part(sv, ec_t&) { return true; }
  bool on_comment(sv, ec_t&) { return true; }
};

// ok tells a failure from a valid null, as both return a null Value.
Value parseValue(std::string_view text, bool& ok) {
  Value quick;
  if (quickValue(text, quick)) {
    ok = true;
    return quick;
  }
  // One parser per thread, kept; no comments, and nesting as deep as a document may go.
  thread_local boost::json::basic_parser<ExactHandler> parser([] {
    boost::json::parse_options options;
    options.max_depth = 10000;
    return options;
  }());
  // The parser lives on between calls, so what the last text left behind must go before this one
  // starts.
  parser.reset();
  parser.handler().clear();
  boost::system::error_code ec;
  // The false says that no more text follows, so an unfinished document is an error rather than a
  // pause.
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  // write_some stops after one complete document: {} followed by x gives no error, but a count
  // below the text's size.
  ok = !ec && used == text.size() && parser.done() && parser.handler().values.size() == 1;
  if (!ok) {
    parser.reset();
    parser.handler().clear();
    return Value();
  }
  Value v = std::move(parser.handler().values.back());
  parser.handler().clear();
  return v;
}

const Value& member(const Value& o, std::string_view key) {
  if (!o.is_object()) return nullValue();
  const auto& obj = o.get_object();
  auto it = obj.find(boost::json::string_view(key.data(), key.size()));
  return it == obj.end() ? nullValue() : it->value();
}
const Value& objectAt(const Value& o, std::string_view key) {
  const Value& m = member(o, key);
  return m.is_object() ? m : emptyObjectValue();
}
const Value& arrayAt(const Value& o, std::string_view key) {
  const Value& m = member(o, key);
  return m.is_array() ? m : emptyArrayValue();
}
QString textAt(const Value& o, std::string_view key) {
  const Value& m = member(o, key);
  return m.is_string() ? text(m.get_string()) : QString();
}
bool boolAt(const Value& o, std::string_view key) {
  const Value& m = member(o, key);
  return m.is_bool() && m.get_bool();
}
bool isNumber(const Value& v) { return v.is_number(); }
// Integers beyond 2^53 can be rounded: 9007199254740993 becomes 9007199254740992. Anything that is
// no number gives 0, so numberAt tests the kind first to return its fallback.
double toDouble(const Value& v) {
  switch (v.kind()) {
    case boost::json::kind::int64: return static_cast<double>(v.get_int64());
    case boost::json::kind::uint64: return static_cast<double>(v.get_uint64());
    case boost::json::kind::double_: return v.get_double();
    default: return 0;
  }
}
double numberAt(const Value& o, std::string_view key, double otherwise) {
  const Value& m = member(o, key);
  return m.is_number() ? toDouble(m) : otherwise;
}
qint64 integerAt(const Value& o, std::string_view key, qint64 otherwise) {
  const Value& m = member(o, key);
  if (m.is_int64()) return m.get_int64();
  if (m.is_uint64()) {
    // nlohmann reads such a number as unsigned and hands back its bits as signed
    return static_cast<qint64>(m.get_uint64());
  }
  if (m.is_double()) {
    double d = m.get_double();
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<qint64>(d);
  }
  return otherwise;
}

// ---- Taking our own JSON apart ----

namespace {

// JSON's own four; the library's isspace would also take form feeds and follow the locale.
inline bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

const char* skipSpace(const char* p, const char* end) {
  while (p < end && space(*p)) ++p;
  return p;
}

// The first of the characters A..E at or after p (end when none); sixteen bytes at a time
// where the processor has SSE2.
template <char A, char B, char C = A, char D = A, char E = A>
inline const char* findAny(const char* p, const char* end) {
#ifdef __SSE2__
  // A slot left at its default repeats A, so a search for two characters runs the same five
  // comparisons without a false hit.
  const __m128i a = _mm_set1_epi8(A), b = _mm_set1_epi8(B), c = _mm_set1_epi8(C), d = _mm_set1_epi8(D),
                e = _mm_set1_epi8(E);
  // Loads sixteen bytes only while that many remain, so nothing past end is read; the plain loop
  // below takes the rest.
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b)),
                                                  _mm_or_si128(_mm_cmpeq_epi8(x, c), _mm_cmpeq_epi8(x, d))),
                                     _mm_cmpeq_epi8(x, e));
    const int mask = _mm_movemask_epi8(hit);
    // Bit i of the mask stands for byte i, so the lowest set bit is the first hit: 0b01001000
    // gives p + 3.
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != A && *p != B && *p != C && *p != D && *p != E) ++p;
  return p;
}

// Past the string whose opening quote is at p; null when it does not end.
inline const char* skipString(const char* p, const char* end) {
  // Steps over the opening quote without a test, so p must be before end.
  ++p;
  for (;;) {
    p = findAny<'"', '\\'>(p, end);
    if (p >= end) return nullptr;
    if (*p == '"') return p + 1;
    p += 2;  // a backslash and the character it escapes, whatever it is
  }
}

// Within a number or a word (true, false, null): 0 goes on, 1 ends it, 2 cannot be in it.
struct ScalarKinds {
  unsigned char at[256] = {};
  constexpr ScalarKinds() {
    for (unsigned char c : {',', '}', ']', ' ', '\n', '\r', '\t'}) at[c] = 1;
    for (unsigned char c : {'"', '{', '[', ':'}) at[c] = 2;
  }
};
constexpr ScalarKinds kScalar;

// Past one value starting at p (not checked beyond its strings and brackets); null when
// the text ends first or the brackets do not match.
const char* skipValue(const char* p, const char* end) {
  if (p >= end) return nullptr;
  if (*p == '"') return skipString(p, end);
  if (*p != '{' && *p != '[') {
    // A number or a word: up to the character that ends it; one that cannot be in it fails.
    while (p < end) {
      // The cast matters: a plain char may be signed, and a byte from 0x80 on would then index
      // before the table.
      const unsigned char kind = kScalar.at[static_cast<unsigned char>(*p)];
      // Stops on the delimiter without passing it. When p starts on one, the result equals p,
      // which is how callers notice a missing value.
      if (kind == 1) return p;
      if (kind == 2) return nullptr;
      ++p;
    }
    return p;
  }
  // Brackets are counted, not matched by kind: the parser checks whatever is read.
  std::size_t depth = 0;
  // The first character is an opening bracket, so depth is at least 1 before a closing one is met
  // and the subtraction cannot wrap.
  while (p < end) {
    p = findAny<'"', '{', '[', '}', ']'>(p, end);
    if (p >= end) break;
    const char c = *p;
    if (c == '"') {
      // Brackets inside texts must not count: in {"a":"}"} only the last brace closes the object.
      p = skipString(p, end);
      if (!p) return nullptr;
      // p is already past the closing quote, so the step at the loop's end must not run.
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if (--depth == 0) {
      return p + 1;
    }
    ++p;
  }
  return nullptr;
}

}  // namespace

// Cuts one level only: nested values come out as raw text for another call or for parseValue. Keys
// are raw as well, with escapes left in, and a repeated key appears twice. On false, out may hold
// the members that came before the bad spot.
bool splitObject(std::string_view text, std::vector<TextMember>& out) {
  out.clear();
  const char* p = skipSpace(text.data(), text.data() + text.size());
  const char* end = text.data() + text.size();
  if (p == end || *p != '{') return false;
  p = skipSpace(p + 1, end);
  if (p < end && *p == '}') return skipSpace(p + 1, end) == end;
  for (;;) {
    if (p == end || *p != '"') return false;
    const char* k = skipString(p, end);
    if (!k) return false;
    // k is past the closing quote, so both quotes are taken off: for "ab", k - p is 4 and the
    // key's length 2.
    const std::string_view key(p + 1, static_cast<std::size_t>(k - p - 2));
    p = skipSpace(k, end);
    if (p == end || *p != ':') return false;
    p = skipSpace(p + 1, end);
    const char* v = skipValue(p, end);
    // v == p means a member without a value, as in {"a":}.
    if (!v || v == p) return false;
    out.push_back({key, std::string_view(p, static_cast<std::size_t>(v - p))});
    p = skipSpace(v, end);
    if (p == end) return false;
    // Only space may follow the object, or the whole text is refused.
    if (*p == '}') return skipSpace(p + 1, end) == end;
    if (*p != ',') return false;
    p = skipSpace(p + 1, end);
  }
}

bool splitArray(std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  const char* p = skipSpace(text.data(), text.data() + text.size());
  const char* end = text.data() + text.size();
  if (p == end || *p != '[') return false;
  p = skipSpace(p + 1, end);
  if (p < end && *p == ']') return skipSpace(p + 1, end) == end;
  for (;;) {
    const char* v = skipValue(p, end);
    // Also catches a trailing comma: in [1,] skipValue starts on the bracket and returns p itself.
    if (!v || v == p) return false;
    out.emplace_back(p, static_cast<std::size_t>(v - p));
    p = skipSpace(v, end);
    if (p == end) return false;
    if (*p == ']') return skipSpace(p + 1, end) == end;
    if (*p != ',') return false;
    p = skipSpace(p + 1, end);
  }
}

const char* skipJsonSpace(const char* p, const char* end) { return skipSpace(p, end); }
// p must be before end and on the opening quote; neither is tested.
const char* skipJsonString(const char* p, const char* end) { return skipString(p, end); }
const char* skipJsonValue(const char* p, const char* end) { return skipValue(p, end); }

// Splits an array and the members of its objects in one pass. p must stand on the opening bracket,
// with no space before it; the result points past the closing one, so a caller can read on from
// there, and null means failure. members[i] belongs to elements[i]. members never shrinks, so
// entries from elements.size() on may be left from an earlier call and must not be read.
const char* splitArrayOfObjectsAt(const char* p, const char* end, std::vector<std::string_view>& elements,
                                  std::vector<std::vector<TextMember>>& members) {
  elements.clear();
  std::size_t n = 0;
  if (p == end || *p != '[') return nullptr;
  p = skipSpace(p + 1, end);
  if (p < end && *p == ']') {
    members.resize(std::max(members.size(), n));
    return p + 1;
  }
  for (;;) {
    const char* start = p;
    const char* v = nullptr;
    // Grown before the reference below is taken, since growth can move the inner vectors.
    if (n == members.size()) members.emplace_back();
    std::vector<TextMember>& parts = members[n];
    // Drops an earlier call's parts but keeps their memory. For an element that is no object the
    // list stays empty.
    parts.clear();
    if (p < end && *p == '{') {
      // The members, and with them where the object ends.
      const char* q = skipSpace(p + 1, end);
      if (q < end && *q == '}') {
        v = q + 1;
      } else {
        for (;;) {
          if (q == end || *q != '"') return nullptr;
          const char* k = skipString(q, end);
          if (!k) return nullptr;
          const std::string_view key(q + 1, static_cast<std::size_t>(k - q - 2));
          q = skipSpace(k, end);
          if (q == end || *q != ':') return nullptr;
          q = skipSpace(q + 1, end);
          const char* e = skipValue(q, end);
          if (!e || e == q) return nullptr;
          parts.push_back({key, std::string_view(q, static_cast<std::size_t>(e - q))});
          q = skipSpace(e, end);
          if (q == end) return nullptr;
          if (*q == '}') {
            // The brace that ends the members also ends the element, so skipValue need not run
            // over the object as a whole.
            v = q + 1;
            break;
          }
          if (*q != ',') return nullptr;
          q = skipSpace(q + 1, end);
        }
      }
    } else {
      v = skipValue(p, end);
      if (!v || v == p) return nullptr;
    }
    // For an object the view includes both braces.
    elements.emplace_back(start, static_cast<std::size_t>(v - start));
    ++n;
    p = skipSpace(v, end);
    if (p == end) return nullptr;
    if (*p == ']') return p + 1;
    if (*p != ',') return nullptr;
    p = skipSpace(p + 1, end);
  }
}

}  // namespace navorin::app
