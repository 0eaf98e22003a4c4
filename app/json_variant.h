// Conversions between the core's JSON and Qt's variants, and the canonical text by which the
// poll compares sections (compact, object members in ascending key order).
#pragma once

#include <QByteArray>
#include <QVariant>
#include <nlohmann/json.hpp>

namespace navorin::app {

using Json = nlohmann::json;

QVariant toVariant(const Json& value);
QVariantMap toMap(const Json& value);    // empty unless an object
QVariantList toList(const Json& value);  // empty unless an array
// Kind by kind: bool, integer kinds, floating point, text, list, map; an empty variant is null.
// Script values of the QML engine are turned into their variant form first.
Json fromVariant(const QVariant& value);

// nlohmann's objects are ordered maps, so its compact dump is the canonical text.
QByteArray canonical(const Json& value);
std::string canonicalString(const Json& value);

// Readers that never throw: the wrong kind reads as empty, false or 0.
const Json& member(const Json& object, const char* key);
const Json& objectAt(const Json& object, const char* key);
const Json& arrayAt(const Json& object, const char* key);
QString textAt(const Json& object, const char* key);
bool boolAt(const Json& object, const char* key);
double numberAt(const Json& object, const char* key, double otherwise = 0);
qint64 integerAt(const Json& object, const char* key, qint64 otherwise = 0);

// Parses a document; anything but an object gives an empty object.
Json parseObject(std::string_view text);

}  // namespace navorin::app
