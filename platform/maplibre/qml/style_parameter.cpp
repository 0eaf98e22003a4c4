#include "style_parameter.h"

#include <QColor>
#include <QJSValue>
#include <QMetaProperty>
#include <QUrl>
#include <cmath>

namespace navorin::maplibre {

void StyleParameter::setStyleId(const QString& id) {
  if (id == style_id_) return;
  style_id_ = id;
  emit styleIdChanged();
}

namespace {
QVariant plain(QVariant v) {
  if (v.metaType() == QMetaType::fromType<QJSValue>()) v = v.value<QJSValue>().toVariant();
  return v;
}
}  // namespace

QVariantMap StyleParameter::values() const {
  QVariantMap out;
  const QMetaObject* mo = metaObject();
  for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    QMetaProperty p = mo->property(i);
    QString name = QString::fromLatin1(p.name());
    if (name == QStringLiteral("styleId")) continue;
    out.insert(name, plain(p.read(this)));
  }
  return out;
}

QVariant StyleParameter::value(const char* name) const { return plain(property(name)); }

void StyleParameter::watch() {
  if (watching_) return;
  watching_ = true;
  const QMetaObject* mo = metaObject();
  QMetaMethod slot = StyleParameter::staticMetaObject.method(StyleParameter::staticMetaObject.indexOfSlot("propertyChanged()"));
  for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    QMetaProperty p = mo->property(i);
    if (p.hasNotifySignal()) connect(this, p.notifySignal(), this, slot);
  }
}

void StyleParameter::propertyChanged() {
  int signal = senderSignalIndex();
  const QMetaObject* mo = metaObject();
  for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    QMetaProperty p = mo->property(i);
    if (p.notifySignalIndex() == signal) {
      emit changed(QString::fromLatin1(p.name()));
      return;
    }
  }
  emit changed(QString());
}

nlohmann::json json_from_variant(const QVariant& in) {
  QVariant v = plain(in);
  if (!v.isValid() || v.isNull()) return nullptr;
  switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
      double d = v.toDouble();
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case QMetaType::QString: return v.toString().toStdString();
    case QMetaType::QUrl: return v.toUrl().toString().toStdString();
    case QMetaType::QColor: {
      QColor c = v.value<QColor>();
      return QStringLiteral("rgba(%1,%2,%3,%4)")
          .arg(c.red())
          .arg(c.green())
          .arg(c.blue())
          .arg(c.alphaF())
          .toStdString();
    }
    case QMetaType::QVariantMap: {
      nlohmann::json o = nlohmann::json::object();
      const QVariantMap m = v.toMap();
      for (auto it = m.begin(); it != m.end(); ++it) o[it.key().toStdString()] = json_from_variant(it.value());
      return o;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      nlohmann::json a = nlohmann::json::array();
      for (const QVariant& e : v.toList()) a.push_back(json_from_variant(e));
      return a;
    }
    default: break;
  }
  if (v.canConvert<QVariantMap>() && v.typeId() == QMetaType::QVariantHash) return json_from_variant(v.toMap());
  if (v.canConvert<QString>()) return v.toString().toStdString();
  return nullptr;
}

}  // namespace navorin::maplibre
