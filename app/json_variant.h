// Conversions between the core's JSON and Qt's variants, and the canonical text by which the
// poll compares sections (compact, object members in ascending key order).
#pragma once

#include <QByteArray>
#include <QVariant>
#include <boost/json/value.hpp>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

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

// ---- The poll's side: Boost.JSON values, and our own compact JSON taken apart unparsed ----

using Value = boost::json::value;

QVariant toVariant(const Value& value);
QVariantMap toMap(const Value& value);    // empty unless an object
QVariantList toList(const Value& value);  // empty unless an array
// One shared QString per key text: a document names the same few hundred keys every poll.
const QString& keyString(std::string_view key);

// A value, or null for text that is not exactly one JSON value.
Value parseValue(std::string_view text, bool& ok);
// A small object of plain members, as a ship's position is written ({"lat":..,"lon":..}):
// its keys (spans of text) and values, in the text's order, as parseValue would give them;
// false when the text is made any other way or has more than `room` members.
bool parseSmallObject(std::string_view text, std::string_view* keys, Value* values, std::size_t room, std::size_t& n);

const Value& member(const Value& object, std::string_view key);
const Value& objectAt(const Value& object, std::string_view key);
const Value& arrayAt(const Value& object, std::string_view key);
QString textAt(const Value& object, std::string_view key);
bool boolAt(const Value& object, std::string_view key);
double numberAt(const Value& object, std::string_view key, double otherwise = 0);
qint64 integerAt(const Value& object, std::string_view key, qint64 otherwise = 0);
bool isNumber(const Value& v);
double toDouble(const Value& v);

// The members of an object's text, each value's text as written (keys as written, escapes
// kept), or the elements of an array's text: found by skipping strings and brackets, not by
// parsing. False when the text is not made that way; values themselves are not checked.
struct TextMember {
  std::string_view key;
  std::string_view value;
};
bool splitObject(std::string_view text, std::vector<TextMember>& out);
// The pieces they are made of: past white space, past the string whose quote is at p, past
// one value at p; null when the text ends first.
const char* skipJsonSpace(const char* p, const char* end);
const char* skipJsonString(const char* p, const char* end);
const char* skipJsonValue(const char* p, const char* end);
// An array's text at p: its elements and, for each element that is an object, its members
// (members[i] is empty for other elements; the vectors are kept for reuse). Past the array,
// or null.
const char* splitArrayOfObjectsAt(const char* p, const char* end, std::vector<std::string_view>& elements,
                                  std::vector<std::vector<TextMember>>& members);
bool splitArray(std::string_view text, std::vector<std::string_view>& out);

}  // namespace navorin::app
