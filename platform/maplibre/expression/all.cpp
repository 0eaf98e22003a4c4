/*
 * Short-circuit "and" of the style language: parse_all parses its arguments as booleans, and All
 * evaluates them in order until one fails or yields false.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class All : public Expression {
 public:
  explicit All(std::vector<ExprPtr> args) : Expression(Type::of(Type::Boolean)), args_(std::move(args)) {
    for (const auto& a : args_) absorb(*a);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    for (const auto& a : args_) {
      auto v = a->evaluate(ctx);
      // Order decides whether an error shows: [false, failing] gives false, while [failing, false]
      // gives the error.
      if (!v) return v;
      if (!v->as_bool()) return Value(false);
    }
    return Value(true);
  }

 private:
  std::vector<ExprPtr> args_;
};
}  // namespace

// ["all", ...]: true when every argument is; stops at the first false.
Result<ExprPtr> parse_all(const json& args, ParseContext& ctx) {
  auto children = parse_children(args, ctx, 1, Type::of(Type::Boolean));
  if (!children) return children.error();
  return ExprPtr(std::make_unique<All>(std::move(*children)));
}
}  // namespace navorin::maplibre::ops
