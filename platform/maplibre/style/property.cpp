/*
 * Holds the table of known layer properties and turns a style's JSON value for one of them into
 * something that can be evaluated per feature. A caller looks a name up in the table, passes that
 * entry on to the parser, and later asks the parsed value for a result with a context. Constants
 * are worked out and checked once while parsing; other expressions run on each evaluation and fall
 * back to the default when their result is unusable. Lookup, defaults and parsing share the one
 * static table, and an entry's position in it links the entry to its default.
 */
#include "maplibre/style/property.h"

#include <algorithm>

namespace navorin::maplibre {

namespace {
using K = Type;
const std::vector<PropertyInfo>& infos() {
  // Each default is JSON text, so words and colours carry their own inner quotes. Since
  // property_default() converts every entry in one go on its first call, a default that is not
  // valid JSON here would break the defaults of all properties, not just its own.
  static const std::vector<PropertyInfo> table = {
      {"visibility", Type::of(K::String), "\"visible\"", {"visible", "none"}},
      {"background-color", Type::of(K::Color), "\"#000000\"", {}},
      {"background-opacity", Type::of(K::Number), "1", {}},
      {"fill-color", Type::of(K::Color), "\"#000000\"", {}},
      {"fill-opacity", Type::of(K::Number), "1", {}},
      {"fill-outline-color", Type::of(K::Color), "", {}},
      {"fill-antialias", Type::of(K::Boolean), "true", {}},
      {"fill-pattern", Type::of(K::ResolvedImage), "", {}},
      {"line-color", Type::of(K::Color), "\"#000000\"", {}},
      {"line-width", Type::of(K::Number), "1", {}},
      {"line-opacity", Type::of(K::Number), "1", {}},
      {"line-offset", Type::of(K::Number), "0", {}},
      {"line-cap", Type::of(K::String), "\"butt\"", {"butt", "round", "square"}},
      {"line-join", Type::of(K::String), "\"miter\"", {"bevel", "round", "miter"}},
      {"line-miter-limit", Type::of(K::Number), "2", {}},
      {"line-dasharray", Type::array(K::Number), "", {}},
      {"line-pattern", Type::of(K::ResolvedImage), "", {}},
      {"circle-radius", Type::of(K::Number), "5", {}},
      {"circle-color", Type::of(K::Color), "\"#000000\"", {}},
      {"circle-opacity", Type::of(K::Number), "1", {}},
      {"circle-stroke-width", Type::of(K::Number), "0", {}},
      {"circle-stroke-color", Type::of(K::Color), "\"#000000\"", {}},
      {"circle-stroke-opacity", Type::of(K::Number), "1", {}},
      {"circle-blur", Type::of(K::Number), "0", {}},
      {"raster-opacity", Type::of(K::Number), "1", {}},
      {"symbol-placement", Type::of(K::String), "\"point\"", {"point", "line", "line-center"}},
      {"symbol-sort-key", Type::of(K::Number), "", {}},
      {"symbol-spacing", Type::of(K::Number), "250", {}},
      {"icon-image", Type::of(K::ResolvedImage), "", {}},
      {"icon-size", Type::of(K::Number), "1", {}},
      {"icon-rotate", Type::of(K::Number), "0", {}},
      {"icon-rotation-alignment", Type::of(K::String), "\"auto\"", {"map", "viewport", "auto"}},
      {"icon-offset", Type::array(K::Number, 2), "[0,0]", {}},
      {"icon-anchor", Type::of(K::String), "\"center\"",
       {"center", "left", "right", "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right"}},
      {"icon-allow-overlap", Type::of(K::Boolean), "false", {}},
      {"icon-ignore-placement", Type::of(K::Boolean), "false", {}},
      {"icon-optional", Type::of(K::Boolean), "false", {}},
      {"icon-padding", Type::of(K::Number), "2", {}},
      {"icon-opacity", Type::of(K::Number), "1", {}},
      {"text-field", Type::of(K::Formatted), "\"\"", {}},
      {"text-font", Type::array(K::String), "[\"Open Sans Regular\",\"Arial Unicode MS Regular\"]", {}},
      {"text-size", Type::of(K::Number), "16", {}},
      {"text-max-width", Type::of(K::Number), "10", {}},
      {"text-line-height", Type::of(K::Number), "1.2", {}},
      {"text-anchor", Type::of(K::String), "\"center\"",
       {"center", "left", "right", "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right"}},
      {"text-offset", Type::array(K::Number, 2), "[0,0]", {}},
      {"text-allow-overlap", Type::of(K::Boolean), "false", {}},
      {"text-ignore-placement", Type::of(K::Boolean), "false", {}},
      {"text-optional", Type::of(K::Boolean), "false", {}},
      {"text-padding", Type::of(K::Number), "2", {}},
      {"text-rotate", Type::of(K::Number), "0", {}},
      {"text-rotation-alignment", Type::of(K::String), "\"auto\"", {"map", "viewport", "viewport-glyph", "auto"}},
      {"text-justify", Type::of(K::String), "\"center\"", {"auto", "left", "center", "right"}},
      {"text-transform", Type::of(K::String), "\"none\"", {"none", "uppercase", "lowercase"}},
      {"text-letter-spacing", Type::of(K::Number), "0", {}},
      {"text-color", Type::of(K::Color), "\"#000000\"", {}},
      {"text-halo-color", Type::of(K::Color), "\"rgba(0,0,0,0)\"", {}},
      {"text-halo-width", Type::of(K::Number), "0", {}},
      {"text-halo-blur", Type::of(K::Number), "0", {}},
      {"text-opacity", Type::of(K::Number), "1", {}},
  };
  return table;
}
}  // namespace

// Compares names exactly, one entry after another. The pointer leads into the static table, so it
// stays valid for the whole run and can be kept by a PropertyValue.
const PropertyInfo* find_property(std::string_view name) {
  for (const auto& s : infos())
    if (name == s.name) return &s;
  return nullptr;
}

// `info` must be the table's own entry, as find_property() returns it, because its address gives
// the index of the default. A copied PropertyInfo would yield a meaningless index.
Value property_default(const PropertyInfo& info) {
  // Parsed once: defaults are read for every feature that leaves a property out.
  static const std::vector<Value> values = [] {
    std::vector<Value> out;
    for (const auto& s : infos()) {
      // Parsing a text with no characters would throw, so such an entry gets a null Value instead;
      // "5" for circle-radius becomes the number 5.
      Value v = *s.default_json ? json_to_value(nlohmann::json::parse(s.default_json)) : Value();
      // Colour defaults arrive from JSON as strings and are turned into Color values here, so a
      // caller gets the same kind as from a parsed colour. The result is dereferenced unchecked,
      // which requires each colour default in the table to be one that Color::parse accepts.
      if (s.type.kind == Type::Color && v.is_string()) v = Value(*Color::parse(v.as_string()));
      out.push_back(std::move(v));
    }
    return out;
  }();
  // The pointer difference is the entry's index: background-opacity is the third entry, so the
  // difference is 2 and values[2] holds its 1.
  return values[size_t(&info - infos().data())];
}

namespace {
// An enum property's value must be one of its words; anything else is an evaluation error.
bool enum_ok(const PropertyInfo& info, const Value& v) {
  // No listed words means the property is not an enum, and any value passes.
  if (info.enum_values.empty()) return true;
  if (!v.is_string()) return false;
  return std::any_of(info.enum_values.begin(), info.enum_values.end(), [&](const char* e) { return v.as_string() == e; });
}
}  // namespace

// Errors begin with `key`, so the caller decides how the place in the style is named. Once parsing
// succeeds, either constant_ or expr_ is set, and evaluate() tells the two apart by expr_ being
// null.
Result<PropertyValue> PropertyValue::parse(const PropertyInfo& info, const nlohmann::json& value, const std::string& key) {
  PropertyValue p;
  p.info_ = &info;
  // The default is stored with the value, so a failed evaluation needs no further lookup.
  p.default_ = property_default(info);
  // A copy, since a plain array may have to be wrapped: [0,2] for icon-offset would otherwise be
  // read as an expression, and becomes ["literal",[0,2]]. An array that already is an expression
  // stays as it is.
  nlohmann::json expr = value;
  // A plain array for an array property is a constant, not an expression.
  if (info.type.kind == Type::Array && value.is_array() && !is_expression(value)) expr = nlohmann::json::array({"literal", value});
  if (value.is_object()) return Error{key + ": property functions of the old form are not supported"};
  auto parsed = parse_expression(expr, key, info.type);
  if (!parsed) return parsed.error();
  if ((*parsed)->deps() & Expression::kZoom)
    return Error{key + ": \"zoom\" expression may only be used as input to a top-level \"step\" or \"interpolate\" expression."};
  if ((*parsed)->is_constant()) {
    // A constant expression needs nothing from the context, so an empty one will do. Evaluating it
    // now reports a bad value, such as "oval" for line-cap, while the style is read rather than on
    // every feature.
    auto v = (*parsed)->evaluate(EvalContext{});
    if (!v) return Error{key + ": " + v.message()};
    if (!enum_ok(info, *v)) return Error{key + ": unknown value " + value_to_json(*v).dump()};
    // A null result for a property without enum words is kept as null, and evaluate() then answers
    // with the default.
    p.constant_ = *v;
  } else {
    p.expr_ = std::move(*parsed);
  }
  return p;
}

// Without an expression the answer is the constant, or the default if that is null; a
// default-constructed object has no info and gives a null Value.
Value PropertyValue::evaluate(const EvalContext& ctx) const {
  if (!expr_) return info_ ? (constant_.is_null() ? default_ : constant_) : Value();
  auto v = expr_->evaluate(ctx);
  // Only NaN differs from itself, so the comparison of the number with itself sends NaN to the
  // default. The enum check is repeated here because an expression's word is known only once it
  // has run.
  if (!v || v->is_null() || (v->is_number() && v->as_number() != v->as_number()) || !enum_ok(*info_, *v))
    return default_;
  return *v;
}

}  // namespace navorin::maplibre
