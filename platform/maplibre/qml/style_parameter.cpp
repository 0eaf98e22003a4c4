/*
 * Reads the properties a style object declares through Qt's meta-object system, gathers their
 * change signals into one `changed` signal and turns QML values into JSON. watch() ties the notify
 * signals to propertyChanged(), which finds the property again from the index of the signal that
 * called it. A source may take its data from another object's property: follow() keeps the
 * connection to that property, and values() puts its current value in place of the declared data.
 */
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
// A JavaScript value held in the variant is unwrapped to a plain C++ one, so that callers can
// switch on its real type.
QVariant plain(QVariant v) {
  if (v.metaType() == QMetaType::fromType<QJSValue>()) v = v.value<QJSValue>().toVariant();
  return v;
}
}  // namespace

QVariantMap StyleParameter::values() const {
  QVariantMap out;
  const QMetaObject* mo = metaObject();
  // Starting past QObject's own properties leaves objectName out; metaObject() is that of the
  // object's real class, so properties declared in QML are met too.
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
  // The slot is found by its signature text: renaming it without changing the text here makes the
  // lookup give -1 and the connections fail.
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
    // Properties may share a notify signal, and the first match names the change: feed,
    // feedProperty and feedOn all arrive as feed, which a source reports as data.
    if (p.notifySignalIndex() == signal) {
      emit changed(changedName(QString::fromLatin1(p.name())));
      return;
    }
  }
  emit changed(QString());
}

void SourceParameter::setFeed(QObject* o) {
  if (feed_ == o) return;
  feed_ = o;
  // Reconnected before feedChanged goes out, so that listeners already find the new feed followed.
  follow();
  emit feedChanged();
}

void SourceParameter::setFeedProperty(const QString& name) {
  if (feed_property_ == name) return;
  feed_property_ = name;
  follow();
  emit feedChanged();
}

void SourceParameter::setFeedOn(bool on) {
  if (feed_on_ == on) return;
  feed_on_ = on;
  emit feedChanged();
}

void SourceParameter::follow() {
  // The old connection goes first, or a replaced feed would still report its changes here.
  disconnect(feed_watch_);
  feed_watch_ = {};
  if (!feed_ || feed_property_.isEmpty()) return;
  const QMetaObject* mo = feed_->metaObject();
  int index = mo->indexOfProperty(feed_property_.toLatin1().constData());
  if (index < 0) {
    qWarning("MapLibre: %s: the feed has no property %s", qPrintable(styleId()), qPrintable(feed_property_));
    return;
  }
  QMetaProperty prop = mo->property(index);
  // values() still reads a property without a notify signal, but its changes are not announced.
  if (!prop.hasNotifySignal()) return;
  // The feed's change is one of the data: the maps take it at their pace.
  QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("feedValueChanged()"));
  feed_watch_ = connect(feed_, prop.notifySignal(), this, slot);
}

void SourceParameter::feedValueChanged() {
  if (feed_on_) emit changed(QStringLiteral("data"));
}

QVariantMap SourceParameter::values() const {
  QVariantMap out = StyleParameter::values();
  for (const char* name : {"feed", "feedProperty", "feedOn"}) out.remove(QString::fromLatin1(name));
  if (feed_on_ && feed_ && !feed_property_.isEmpty()) out.insert(QStringLiteral("data"), feed_->property(feed_property_.toLatin1().constData()));
  return out;
}

QString SourceParameter::changedName(const QString& property) const {
  return property.startsWith(QStringLiteral("feed")) ? QStringLiteral("data") : property;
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
      // JSON has no NaN or infinity, so these become null.
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case QMetaType::QString: return v.toString().toStdString();
    case QMetaType::QUrl: return v.toUrl().toString().toStdString();
    case QMetaType::QColor: {
      QColor c = v.value<QColor>();
      // Colour channels run from 0 to 255 but alpha from 0 to 1: opaque red gives rgba(255,0,0,1).
      return QStringLiteral("rgba(%1,%2,%3,%4)")
          .arg(c.red())
          .arg(c.green())
          .arg(c.blue())
          .arg(c.alphaF())
          .toStdString();
    }
    case QMetaType::QVariantMap: {
      // Made an object at once, so that an empty map gives {} and not null.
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
