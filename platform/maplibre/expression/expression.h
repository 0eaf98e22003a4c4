// The style expression language: parsing JSON arrays into evaluable trees with static types,
// one operator per file (expression/<op>.cpp), all registered in one table (registry.cpp).
// Evaluation problems are values (an error result), never exceptions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "maplibre/expression/value.h"

namespace navorin::maplibre {

// Static types of the language. Arrays carry their item type and, when fixed, their length.
struct Type {
  enum Kind { Null, Number, String, Boolean, Color, Object, Value, Array, Formatted, ResolvedImage, Error };
  Kind kind = Value;
  Kind item = Value;  // for arrays
  int length = -1;    // for arrays, -1 when any

  static Type of(Kind k) { return Type{k}; }
  static Type array(Kind item, int n = -1) { return Type{Array, item, n}; }
  bool operator==(const Type& o) const { return kind == o.kind && (kind != Array || (item == o.item && length == o.length)); }
};
std::string type_name(const Type& t);
// The reference's subtype rule: empty when `actual` may stand where `expected` is wanted.
std::optional<std::string> check_subtype(const Type& expected, const Type& actual);
Type type_of(const Value& v);

// What an expression reads from the feature being drawn.
class FeatureView {
 public:
  virtual ~FeatureView() = default;
  virtual const Value* property(std::string_view key) const = 0;
  // "Point", "LineString" or "Polygon" (singular, also for multi-part geometries).
  virtual const char* geometry_type() const = 0;
};

struct EvalContext {
  double zoom = 0;
  const FeatureView* feature = nullptr;
};

using EvalResult = Result<Value>;
inline EvalResult eval_error(std::string message) { return Error{std::move(message)}; }

class Expression {
 public:
  explicit Expression(Type t) : type_(t) {}
  virtual ~Expression() = default;
  const Type& type() const { return type_; }
  virtual EvalResult evaluate(const EvalContext& ctx) const = 0;
  // What the value depends on: kFeature (properties or geometry), kZoom (the zoom outside
  // any curve), kCurve (a "step" or "interpolate" on the zoom where the reference allows one:
  // at the top, or under "coalesce" and type annotations).
  enum : unsigned { kFeature = 1, kZoom = 2, kCurve = 4 };
  unsigned deps() const { return deps_; }
  bool is_constant() const { return deps_ == 0; }
  bool uses_zoom() const { return deps_ & (kZoom | kCurve); }
  virtual bool is_zoom() const { return false; }
  void absorb(const Expression& child) {
    unsigned d = child.deps_;
    if ((d & kCurve) && !transparent_) d = (d & ~kCurve) | kZoom;
    deps_ |= d;
  }
  void add_deps(unsigned d) { deps_ |= d; }
  // For operators that pass a zoom curve through to the top.
  void set_transparent() { transparent_ = true; }

 protected:
  Type type_;
  unsigned deps_ = 0;
  bool transparent_ = false;
};
using ExprPtr = std::unique_ptr<Expression>;

class ParseContext;
using ParseFn = std::function<Result<ExprPtr>(const nlohmann::json& args, ParseContext& ctx)>;

// The table of operators, filled once from registry.cpp.
const std::vector<std::pair<std::string, ParseFn>>& operator_table();
const ParseFn* find_operator(std::string_view name);

// Expressions nest no deeper than this: parsing and evaluating them recurse.
constexpr int kExpressionDepthLimit = 64;

class ParseContext {
 public:
  ParseContext(std::string key, std::optional<Type> expected, int depth = 0)
      : key_(std::move(key)), expected_(expected), depth_(depth) {}

  const std::optional<Type>& expected() const { return expected_; }
  const std::string& key() const { return key_; }

  // Parses args[index] as a child expression; `expected` of nullopt accepts any type.
  // annotate: "assert", "coerce" or "omit" (how a loosely typed child is wrapped).
  Result<ExprPtr> parse(const nlohmann::json& value, size_t index, std::optional<Type> expected,
                        const char* annotate = nullptr);
  // Parses this context's own value (the top of a property or a child).
  Result<ExprPtr> parse_self(const nlohmann::json& value, const char* annotate = nullptr);

  Error error(const std::string& message) const;
  Error error_at(size_t index, const std::string& message) const;

 private:
  std::string key_;
  std::optional<Type> expected_;
  int depth_ = 0;
};

// Top-level parse of a property value with the property's type.
Result<ExprPtr> parse_expression(const nlohmann::json& value, const std::string& key, std::optional<Type> expected);
// True when `value` is an array whose first item names an operator.
bool is_expression(const nlohmann::json& value);
Value json_to_value(const nlohmann::json& value);
nlohmann::json value_to_json(const Value& value);

// Helpers for operator files.
class Constant : public Expression {
 public:
  Constant(Value v, Type t) : Expression(t), value_(std::move(v)) {}
  EvalResult evaluate(const EvalContext&) const override { return value_; }
  const Value& value() const { return value_; }

 private:
  Value value_;
};
// Wraps a loosely typed child so that its value is checked ("assert") or converted ("coerce").
ExprPtr annotate_expression(ExprPtr child, const Type& expected, std::string_view how);
std::string args_count_error(size_t expected, size_t found);

}  // namespace navorin::maplibre
