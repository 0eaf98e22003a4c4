/*
 * Parses and evaluates the to-number operator, which tries its arguments in order until one
 * converts. An argument whose evaluation fails ends the search with that error; one that merely
 * does not convert gives way to the next.
 */
#include <cmath>

#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
// JavaScript's Number(text) for the texts styles carry: blank is 0, otherwise the whole text.
std::optional<double> js_text_number(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  if (s.empty()) return 0.0;
  if (s == "Infinity" || s == "+Infinity") return INFINITY;
  if (s == "-Infinity") return -INFINITY;
  if (s[0] == '+') s.erase(s.begin());
  return parse_double(s);
}

class ToNumber : public Expression {
 public:
  explicit ToNumber(std::vector<ExprPtr> args) : Expression(Type::of(Type::Number)), args_(std::move(args)) {
    for (const auto& a : args_) absorb(*a);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    Value last;
    for (const auto& a : args_) {
      auto r = a->evaluate(ctx);
      if (!r) return r;
      last = *r;
      // Null counts as converted, to 0, so a fallback after a null argument is not consulted.
      if (last.is_null()) return Value(0.0);
      if (last.is_bool()) return Value(last.as_bool() ? 1.0 : 0.0);
      if (last.is_number()) return last;
      // Text that does not parse, or parses to NaN, falls through to the next argument.
      if (last.is_string())
        if (auto d = js_text_number(last.as_string()); d && !std::isnan(*d)) return Value(*d);
    }
    // The message shows the last argument tried, not the first.
    return eval_error("Could not convert " + value_to_json(last).dump() + " to number.");
  }

 private:
  std::vector<ExprPtr> args_;
};
}  // namespace

// ["to-number", value, fallback...].
Result<ExprPtr> parse_to_number(const json& args, ParseContext& ctx) {
  // The operator name fills args[0], so a size of 2 means one argument.
  if (args.size() < 2) return ctx.error("Expected at least one argument.");
  auto children = parse_children(args, ctx, 1, Type::of(Type::Value));
  if (!children) return children.error();
  return ExprPtr(std::make_unique<ToNumber>(std::move(*children)));
}
}  // namespace navorin::maplibre::ops
