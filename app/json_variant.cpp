#include "json_variant.h"

#include <QHash>
#include <QJSValue>
#include <QMetaType>
#include <boost/json/src.hpp>  // Boost.JSON compiled into this one file
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string>
#include <unordered_map>

namespace navorin::app {

namespace {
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

QVariant toVariant(const Json& v) {
  switch (v.type()) {
    case Json::value_t::object: return toMap(v);
    case Json::value_t::array: return toList(v);
    case Json::value_t::string: return QString::fromStdString(v.get_ref<const std::string&>());
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: {
      auto n = v.get<std::int64_t>();
      if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
      return QVariant::fromValue<qlonglong>(n);
    }
    case Json::value_t::number_unsigned: {
      auto n = v.get<std::uint64_t>();
      if (n <= INT32_MAX) return static_cast<int>(n);
      return QVariant::fromValue<qulonglong>(n);
    }
    case Json::value_t::number_float: return v.get<double>();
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

Json fromVariant(const QVariant& in) {
  QVariant value = in;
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
      if (value.canConvert<QVariantList>() && value.metaType().id() != QMetaType::QString) {
        Json a = Json::array();
        for (const auto& e : value.toList()) a.push_back(fromVariant(e));
        return a;
      }
      return value.toString().toStdString();
  }
}

std::string canonicalString(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }
QByteArray canonical(const Json& v) { return QByteArray::fromStdString(canonicalString(v)); }

const Json& member(const Json& o, const char* key) {
  if (!o.is_object()) return nullJson();
  auto it = o.find(key);
  return it == o.end() ? nullJson() : *it;
}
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
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<qint64>(d);
  }
  return otherwise;
}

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
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
}  // namespace

const QString& keyString(std::string_view key) {
  // Keys come from our own documents: a few hundred names, kept for the thread's life (a
  // foreign document with endless new keys stops being remembered past a bound).
  thread_local std::unordered_map<std::string, QString, KeyHash, std::equal_to<>> keys;
  auto it = keys.find(key);
  if (it != keys.end()) return it->second;
  if (keys.size() > 20000) keys.clear();
  return keys.emplace(std::string(key), QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())))
      .first->second;
}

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

Value parseValue(std::string_view text, bool& ok) {
  // One parser per thread, kept: its working memory is not made anew for every small value.
  thread_local boost::json::parser parser;
  boost::system::error_code ec;
  parser.reset();
  parser.write(text.data(), text.size(), ec);
  ok = !ec;  // write takes a whole text: a value cut short is an error
  if (!ok) {
    parser.reset();
    return Value();
  }
  return parser.release();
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
  const __m128i a = _mm_set1_epi8(A), b = _mm_set1_epi8(B), c = _mm_set1_epi8(C), d = _mm_set1_epi8(D),
                e = _mm_set1_epi8(E);
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b)),
                                                  _mm_or_si128(_mm_cmpeq_epi8(x, c), _mm_cmpeq_epi8(x, d))),
                                     _mm_cmpeq_epi8(x, e));
    const int mask = _mm_movemask_epi8(hit);
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != A && *p != B && *p != C && *p != D && *p != E) ++p;
  return p;
}

// Past the string whose opening quote is at p; null when it does not end.
inline const char* skipString(const char* p, const char* end) {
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
      const unsigned char kind = kScalar.at[static_cast<unsigned char>(*p)];
      if (kind == 1) return p;
      if (kind == 2) return nullptr;
      ++p;
    }
    return p;
  }
  // Brackets are counted, not matched by kind: the parser checks whatever is read.
  std::size_t depth = 0;
  while (p < end) {
    p = findAny<'"', '{', '[', '}', ']'>(p, end);
    if (p >= end) break;
    const char c = *p;
    if (c == '"') {
      p = skipString(p, end);
      if (!p) return nullptr;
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
    const std::string_view key(p + 1, static_cast<std::size_t>(k - p - 2));
    p = skipSpace(k, end);
    if (p == end || *p != ':') return false;
    p = skipSpace(p + 1, end);
    const char* v = skipValue(p, end);
    if (!v || v == p) return false;
    out.push_back({key, std::string_view(p, static_cast<std::size_t>(v - p))});
    p = skipSpace(v, end);
    if (p == end) return false;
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
const char* skipJsonString(const char* p, const char* end) { return skipString(p, end); }
const char* skipJsonValue(const char* p, const char* end) { return skipValue(p, end); }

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
    if (n == members.size()) members.emplace_back();
    std::vector<TextMember>& parts = members[n];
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
