/*
 * Short-circuit "or" of the style language: parse_any parses its arguments as booleans, and Any
 * evaluates them in order until one fails or yields true.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Any : public Expression {
 public:
  explicit Any(std::vector<ExprPtr> args) : Expression(Type::of(Type::Boolean)), args_(std::move(args)) {
    for (const auto& a : args_) absorb(*a);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    for (const auto& a : args_) {
      auto v = a->evaluate(ctx);
      // A failure before the first true wins: [failing, true] gives the error, while [true,
      // failing] gives true.
      if (!v) return v;
      if (v->as_bool()) return Value(true);
    }
    return Value(false);
  }

 private:
  std::vector<ExprPtr> args_;
};
}  // namespace

// ["any", ...]: true when some argument is; stops at the first true.
Result<ExprPtr> parse_any(const json& args, ParseContext& ctx) {
  auto children = parse_children(args, ctx, 1, Type::of(Type::Boolean));
  if (!children) return children.error();
  return ExprPtr(std::make_unique<Any>(std::move(*children)));
}
}  // namespace navorin::maplibre::ops
