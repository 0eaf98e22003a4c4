#include "json_variant.h"

#include <QJSValue>
#include <QMetaType>
#include <cmath>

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

}  // namespace navorin::app
