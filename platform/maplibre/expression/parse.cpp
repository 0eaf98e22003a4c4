// The parser's frame: literals, type annotations (assertions and coercions), constant folding
// and error paths such as `paint.fill-color[2]`.
#include <cmath>

#include "maplibre/expression/expression.h"

namespace navorin::maplibre {

using nlohmann::json;

// Names for error messages. An array shows its item kind and, when the length is not negative,
// that length, as in array<number, 2>. A negative length means any length, and with value items as
// well the name shortens to array.
std::string type_name(const Type& t) {
  switch (t.kind) {
    case Type::Null: return "null";
    case Type::Number: return "number";
    case Type::String: return "string";
    case Type::Boolean: return "boolean";
    case Type::Color: return "color";
    case Type::Object: return "object";
    case Type::Value: return "value";
    case Type::Formatted: return "formatted";
    case Type::ResolvedImage: return "resolvedImage";
    case Type::Error: return "error";
    case Type::Array: {
      if (t.item == Type::Value && t.length < 0) return "array";
      std::string s = "array<" + type_name(Type::of(t.item));
      if (t.length >= 0) s += ", " + std::to_string(t.length);
      return s + ">";
    }
  }
  return "value";
}

// Returns nothing when t fits expected and the message otherwise, so a set result means failure.
// array<number, 2> fits array<number> but not array<number, 3>. An empty array of values fits any
// item type, though a fixed expected length must still match. The error type fits everything.
std::optional<std::string> check_subtype(const Type& expected, const Type& t) {
  if (t.kind == Type::Error) return std::nullopt;
  if (expected.kind == Type::Array) {
    if (t.kind == Type::Array &&
        ((t.length == 0 && t.item == Type::Value) || !check_subtype(Type::of(expected.item), Type::of(t.item))) &&
        (expected.length < 0 || expected.length == t.length))
      return std::nullopt;
  } else if (expected.kind == t.kind) {
    return std::nullopt;
  } else if (expected.kind == Type::Value) {
    if (t.kind != Type::Value) return std::nullopt;
  }
  return "Expected " + type_name(expected) + " but found " + type_name(t) + " instead.";
}

// Derives the type from the value itself, with arrays getting their actual length: [1, 2] is
// array<number, 2>, [1, "a"] is array<value, 2> and [] is array<value, 0>. Formatted and
// resolvedImage are never returned, as no value kind maps to them.
Type type_of(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return Type::of(Type::Null);
    case Value::Kind::Boolean: return Type::of(Type::Boolean);
    case Value::Kind::Number: return Type::of(Type::Number);
    case Value::Kind::String: return Type::of(Type::String);
    case Value::Kind::Color: return Type::of(Type::Color);
    case Value::Kind::Object: return Type::of(Type::Object);
    case Value::Kind::Array: {
      const auto& a = v.as_array();
      std::optional<Type::Kind> item;
      for (const auto& x : a) {
        Type t = type_of(x);
        if (!item) item = t.kind;
        else if (*item != t.kind) {
          item = Type::Value;
          break;
        }
      }
      return Type::array(item ? *item : Type::Value, int(a.size()));
    }
  }
  return Type::of(Type::Value);
}

// Converts recursively. Every number becomes a double, so integers beyond 2^53 may lose precision;
// kinds without a counterpart, such as binary, become null.
Value json_to_value(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return Value();
    case json::value_t::boolean: return Value(j.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return Value(j.get<double>());
    case json::value_t::string: return Value(j.get<std::string>());
    case json::value_t::array: {
      ValueArray a;
      for (const auto& x : j) a.push_back(json_to_value(x));
      return Value(std::move(a));
    }
    case json::value_t::object: {
      ValueObject o;
      for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = json_to_value(it.value());
      return Value(std::move(o));
    }
    default: return Value();
  }
}

// Non-finite numbers turn into null because JSON cannot express them, and a color becomes four
// numbers with red, green and blue scaled by 255 and alpha left as it is.
json value_to_json(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Boolean: return v.as_bool();
    case Value::Kind::Number: return std::isfinite(v.as_number()) ? json(v.as_number()) : json(nullptr);
    case Value::Kind::String: return v.as_string();
    case Value::Kind::Color: {
      const Color& c = v.as_color();
      return json::array({c.r * 255, c.g * 255, c.b * 255, c.a});
    }
    case Value::Kind::Array: {
      json a = json::array();
      for (const auto& x : v.as_array()) a.push_back(value_to_json(x));
      return a;
    }
    case Value::Kind::Object: {
      json o = json::object();
      for (const auto& [k, x] : v.as_object()) o[k] = value_to_json(x);
      return o;
    }
  }
  return nullptr;
}

// Looks at the operator name only: ["!"] counts as an expression although parse_not would refuse
// it, while ["a", "b"] is plain data because a is no operator.
bool is_expression(const json& value) {
  return value.is_array() && !value.empty() && value[0].is_string() &&
         find_operator(value[0].get_ref<const std::string&>()) != nullptr;
}

// Both counts leave out the operator name; callers add the path through ParseContext::error.
std::string args_count_error(size_t expected, size_t found) {
  return "Expected " + std::to_string(expected) + " argument" + (expected == 1 ? "" : "s") + ", but found " +
         std::to_string(found) + " instead.";
}

namespace {

// Checks at evaluation what could not be known at parse time: the child's value is returned
// unchanged if its type fits, otherwise the result is an error. Where array<number, 2> is
// expected, [1, 2, 3] fails as array<number, 3>.
class Assertion : public Expression {
 public:
  Assertion(Type t, ExprPtr child) : Expression(t), child_(std::move(child)) {
    set_transparent();
    absorb(*child_);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto v = child_->evaluate(ctx);
    if (!v) return v;
    if (auto err = check_subtype(type_, type_of(*v)); err)
      return eval_error("Expected value to be of type " + type_name(type_) + ", but found " +
                        type_name(type_of(*v)) + " instead.");
    return v;
  }

 private:
  ExprPtr child_;
};

// Converts the child's value at evaluation as type_ demands; for target types without a case of
// their own the value passes through unchanged.
class Coercion : public Expression {
 public:
  Coercion(Type t, ExprPtr child) : Expression(t), child_(std::move(child)) {
    set_transparent();
    absorb(*child_);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto r = child_->evaluate(ctx);
    if (!r) return r;
    const Value& v = *r;
    switch (type_.kind) {
      case Type::Color: {
        if (v.is_color()) return v;
        if (v.is_string()) {
          if (auto c = Color::parse(v.as_string())) return Value(*c);
        } else if (v.is_array()) {
          const auto& a = v.as_array();
          // Three or four numbers form a color, with alpha 1 when absent. Channels run from 0 to
          // 255 and alpha from 0 to 1; NaN fails these comparisons, and any miss falls through to
          // the shared error below.
          bool numbers = (a.size() == 3 || a.size() == 4);
          for (const auto& x : a) numbers = numbers && x.is_number();
          if (numbers) {
            double alpha = a.size() == 4 ? a[3].as_number() : 1;
            bool in_range = a[0].as_number() >= 0 && a[0].as_number() <= 255 && a[1].as_number() >= 0 &&
                            a[1].as_number() <= 255 && a[2].as_number() >= 0 && a[2].as_number() <= 255 &&
                            alpha >= 0 && alpha <= 1;
            if (in_range) return Value(Color::rgba(a[0].as_number(), a[1].as_number(), a[2].as_number(), alpha));
          }
        }
        return eval_error("Could not parse color from value '" +
                          (v.is_string() ? v.as_string() : value_to_json(v).dump()) + "'");
      }
      case Type::Formatted: return Value(value_to_string(v));
      case Type::ResolvedImage: {
        std::string name = value_to_string(v);
        return name.empty() ? Value() : Value(std::move(name));
      }
      default: return v;
    }
  }

 private:
  ExprPtr child_;
};

Result<ExprPtr> parse_literal(const json& args, ParseContext& ctx) {
  if (args.size() != 2)
    return ctx.error("'literal' expression requires exactly one argument, but found " +
                     std::to_string(args.size() - 1) + " instead.");
  Value v = json_to_value(args[1]);
  Type t = type_of(v);
  // An empty or mixed literal array takes the expected array type, as the reference does.
  const auto& exp = ctx.expected();
  // An array that fits takes the expected type too: [1, 2] where array<number> is wanted is typed
  // array<number>. A non-empty one that does not fit keeps its own type, and parse_self then
  // reports the mismatch.
  if (t.kind == Type::Array && exp && exp->kind == Type::Array &&
      (t.length == 0 || !check_subtype(*exp, t)))
    t = *exp;
  return ExprPtr(std::make_unique<Constant>(std::move(v), t));
}

}  // namespace

// Makes the file-local function reachable from ops::parse_literal, the one the operator table
// holds.
Result<ExprPtr> parse_literal_op(const json& args, ParseContext& ctx) { return parse_literal(args, ctx); }

// Only "coerce" selects a conversion; any other word gives an Assertion, so "omit" has to be
// handled before the call, as parse_self does.
ExprPtr annotate_expression(ExprPtr child, const Type& expected, std::string_view how) {
  if (how == "coerce") return std::make_unique<Coercion>(expected, std::move(child));
  return std::make_unique<Assertion>(expected, std::move(child));
}

Error ParseContext::error(const std::string& message) const {
  return Error{(key_.empty() ? std::string() : key_ + ": ") + message};
}
Error ParseContext::error_at(size_t index, const std::string& message) const {
  return Error{key_ + "[" + std::to_string(index) + "]: " + message};
}

// The index serves only to extend the error path, so a caller may pass a value that does not sit
// at that position in args. The depth test comes before descending and bounds the recursion, and
// with it the stack that deeply nested input can use.
Result<ExprPtr> ParseContext::parse(const json& value, size_t index, std::optional<Type> expected,
                                    const char* annotate) {
  if (depth_ + 1 > kExpressionDepthLimit)
    return error_at(index, "expressions nest deeper than " + std::to_string(kExpressionDepthLimit) + " levels");
  ParseContext child(key_ + "[" + std::to_string(index) + "]", expected, depth_ + 1);
  return child.parse_self(value, annotate);
}

Result<ExprPtr> ParseContext::parse_self(const json& value, const char* annotate) {
  // wrapped must outlive expr and op, which may point into it. Wrapping bare scalars sends them
  // down the same route as ["literal", value].
  json wrapped;
  const json* expr = &value;
  if (value.is_null() || value.is_string() || value.is_boolean() || value.is_number()) {
    wrapped = json::array({"literal", value});
    expr = &wrapped;
  }
  if (expr->is_object()) return error("Bare objects invalid. Use [\"literal\", {...}] instead.");
  if (!expr->is_array()) return error("Expected an array, but found " + std::string(expr->type_name()) + " instead.");
  if (expr->empty())
    return error("Expected an array with at least one element. If you wanted a literal array, use [\"literal\", []].");
  if (!(*expr)[0].is_string())
    return error_at(0, "Expression name must be a string, but found " + std::string((*expr)[0].type_name()) +
                           " instead. If you wanted a literal array, use [\"literal\", [...]].");
  const std::string& op = (*expr)[0].get_ref<const std::string&>();
  const ParseFn* fn = find_operator(op);
  if (!fn) return error_at(0, "Unknown expression \"" + op + "\". If you wanted a literal array, use [\"literal\", [...]].");
  auto parsed = (*fn)(*expr, *this);
  if (!parsed) return parsed;
  ExprPtr e = std::move(*parsed);
  if (expected_) {
    const Type& exp = *expected_;
    Type::Kind actual = e->type().kind;
    std::string_view how = annotate ? annotate : "";
    // A value-typed expression where a number is wanted gets an Assertion, and a value or string
    // where a color is wanted gets a Coercion. Other pairs are settled now by check_subtype, so
    // the string "12" where a number is wanted is a parse error. With "omit" these cases get
    // neither wrapper nor check.
    bool assertable = exp.kind == Type::String || exp.kind == Type::Number || exp.kind == Type::Boolean ||
                      exp.kind == Type::Object || exp.kind == Type::Array;
    bool coercible = exp.kind == Type::Color || exp.kind == Type::Formatted || exp.kind == Type::ResolvedImage;
    if (assertable && actual == Type::Value) {
      if (how != "omit") e = annotate_expression(std::move(e), exp, how.empty() ? "assert" : how);
    } else if (coercible && (actual == Type::Value || actual == Type::String)) {
      if (how != "omit") e = annotate_expression(std::move(e), exp, how.empty() ? "coerce" : how);
    } else if (auto err = check_subtype(exp, e->type())) {
      return error(*err);
    }
  }
  // Constant parts are evaluated once here; their failures are parse errors.
  if (e->is_constant() && !dynamic_cast<Constant*>(e.get()) && e->type().kind != Type::ResolvedImage) {
    // Folding follows the annotation step, so a constant string that Color::parse rejects fails
    // here, with its path, and not on each evaluation.
    auto v = e->evaluate(EvalContext{});
    if (!v) return error(v.message());
    // The node's declared type is kept over type_of(*v): coerced formatted text is held as a
    // string but must still count as formatted.
    Type t = e->type();
    e = std::make_unique<Constant>(std::move(*v), t);
  }
  return e;
}

// Entry for a whole expression. The root calls parse_self directly, so no index is added to its
// key.
Result<ExprPtr> parse_expression(const json& value, const std::string& key, std::optional<Type> expected) {
  ParseContext ctx(key, expected);
  return ctx.parse_self(value);
}

}  // namespace navorin::maplibre
