/*
 * First non-null choice among arguments. parse_coalesce works out a common type but may declare
 * the result as Value, which leaves the type check to whoever uses the result.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Coalesce : public Expression {
 public:
  Coalesce(Type t, std::vector<ExprPtr> args) : Expression(t), args_(std::move(args)) {
    // Must come before the absorb calls: absorb reads this flag, and without it a child's kCurve
    // would be turned into kZoom.
    set_transparent();
    for (const auto& a : args_) absorb(*a);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    Value result;
    for (const auto& a : args_) {
      auto v = a->evaluate(ctx);
      // Only null moves on to the next argument; an error is returned at once. When every argument
      // is null, the result is null.
      if (!v) return v;
      result = *v;
      if (!result.is_null()) break;
    }
    return result;
  }

 private:
  std::vector<ExprPtr> args_;
};
}  // namespace

// ["coalesce", a, b, ...]: the first value that is not null.
Result<ExprPtr> parse_coalesce(const json& args, ParseContext& ctx) {
  if (args.size() < 2) return ctx.error("Expectected at least one argument.");
  std::optional<Type> out_type;
  if (ctx.expected() && ctx.expected()->kind != Type::Value) out_type = ctx.expected();
  std::vector<ExprPtr> children;
  for (size_t i = 1; i < args.size(); ++i) {
    // "omit" leaves loosely typed arguments unwrapped, so no check or conversion is put around
    // each one before the null test.
    auto e = ctx.parse(args[i], i, out_type, "omit");
    if (!e) return e;
    if (!out_type) out_type = (*e)->type();
    children.push_back(std::move(*e));
  }
  // Loosely typed arguments leave the result loosely typed, so that the caller checks it.
  bool needs_annotation = false;
  if (ctx.expected())
    for (const auto& c : children) needs_annotation = needs_annotation || check_subtype(*ctx.expected(), c->type());
  Type t = needs_annotation ? Type::of(Type::Value) : *out_type;
  return ExprPtr(std::make_unique<Coalesce>(t, std::move(children)));
}
}  // namespace navorin::maplibre::ops
