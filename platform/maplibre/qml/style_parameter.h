// The style objects of the QML module: sources, layers, images and filters that QML code
// adds to a map. Besides the properties below, every property an object declares in QML
// (`property string data: ...`) is read and watched.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <nlohmann/json.hpp>

namespace navorin::maplibre {

class StyleParameter : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString styleId READ styleId WRITE setStyleId NOTIFY styleIdChanged)
  QML_ANONYMOUS

 public:
  using QObject::QObject;
  const QString& styleId() const { return style_id_; }
  void setStyleId(const QString& id);

  // Every property but styleId (and objectName), by name, colours as texts.
  virtual QVariantMap values() const;
  QVariant value(const char* name) const;
  // Connects the notify signal of every property to `changed`, once.
  void watch();

 signals:
  void styleIdChanged();
  // A property changed: the maps holding this object apply it again.
  void changed(const QString& name);

 protected:
  // The name `changed` gives for a change of this property.
  virtual QString changedName(const QString& property) const { return property; }
  // Sets a property and tells QML, only when the value is new.
  template <class Self, class T>
  void assign(T& field, const T& value, void (Self::*notify)()) {
    if (field == value) return;
    field = value;
    (static_cast<Self*>(this)->*notify)();
  }

 private slots:
  void propertyChanged();

 private:
  QString style_id_;
  bool watching_ = false;
};

class SourceParameter : public StyleParameter {
  Q_OBJECT
  Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
  // Data read in C++ from a property of another object (the core's ships) while feedOn, in
  // place of the declared `data`: a long text bound in QML is copied onto the script heap at
  // every change, and those copies drive the heap's collections.
  Q_PROPERTY(QObject* feed READ feed WRITE setFeed NOTIFY feedChanged)
  Q_PROPERTY(QString feedProperty READ feedProperty WRITE setFeedProperty NOTIFY feedChanged)
  Q_PROPERTY(bool feedOn READ feedOn WRITE setFeedOn NOTIFY feedChanged)
  QML_ELEMENT

 public:
  using StyleParameter::StyleParameter;
  const QString& type() const { return type_; }
  void setType(const QString& t) { assign(type_, t, &SourceParameter::typeChanged); }
  QObject* feed() const { return feed_; }
  void setFeed(QObject* o);
  const QString& feedProperty() const { return feed_property_; }
  void setFeedProperty(const QString& name);
  bool feedOn() const { return feed_on_; }
  void setFeedOn(bool on);
  QVariantMap values() const override;
  // The data the maps take now: the feed's while on, else the declared data.
  Q_INVOKABLE QVariant currentData() const { return values().value(QStringLiteral("data")); }

 signals:
  void typeChanged();
  void feedChanged();

 protected:
  QString changedName(const QString& property) const override;

 private slots:
  void feedValueChanged();

 private:
  void follow();
  QString type_;
  QPointer<QObject> feed_;
  QString feed_property_;
  bool feed_on_ = false;
  QMetaObject::Connection feed_watch_;
};

class LayerParameter : public StyleParameter {
  Q_OBJECT
  Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
  Q_PROPERTY(QVariant layout READ layout WRITE setLayout NOTIFY layoutChanged)
  Q_PROPERTY(QVariant paint READ paint WRITE setPaint NOTIFY paintChanged)
  QML_ELEMENT

 public:
  using StyleParameter::StyleParameter;
  const QString& type() const { return type_; }
  void setType(const QString& t) { assign(type_, t, &LayerParameter::typeChanged); }
  QVariant layout() const { return layout_; }
  void setLayout(const QVariant& v) { assign(layout_, v, &LayerParameter::layoutChanged); }
  QVariant paint() const { return paint_; }
  void setPaint(const QVariant& v) { assign(paint_, v, &LayerParameter::paintChanged); }

 signals:
  void typeChanged();
  void layoutChanged();
  void paintChanged();

 private:
  QString type_;
  QVariant layout_, paint_;
};

class ImageParameter : public StyleParameter {
  Q_OBJECT
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  QML_ELEMENT

 public:
  using StyleParameter::StyleParameter;
  const QString& source() const { return source_; }
  void setSource(const QString& s) { assign(source_, s, &ImageParameter::sourceChanged); }

 signals:
  void sourceChanged();

 private:
  QString source_;
};

class FilterParameter : public StyleParameter {
  Q_OBJECT
  Q_PROPERTY(QVariant expression READ expression WRITE setExpression NOTIFY expressionChanged)
  QML_ELEMENT

 public:
  using StyleParameter::StyleParameter;
  QVariant expression() const { return expression_; }
  void setExpression(const QVariant& v) { assign(expression_, v, &FilterParameter::expressionChanged); }

 signals:
  void expressionChanged();

 private:
  QVariant expression_;
};

// A QML value as JSON: maps, lists, texts, numbers, truth values; colour objects become
// "rgba(...)" texts, so that colours given either way draw the same.
nlohmann::json json_from_variant(const QVariant& v);

}  // namespace navorin::maplibre
