/*
 * Negates a boolean operand and passes an operand's error on unchanged.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Not : public Expression {
 public:
  explicit Not(ExprPtr arg) : Expression(Type::of(Type::Boolean)), arg_(std::move(arg)) { absorb(*arg_); }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto v = arg_->evaluate(ctx);
    if (!v) return v;
    return Value(!v->as_bool());
  }

 private:
  ExprPtr arg_;
};
}  // namespace

Result<ExprPtr> parse_not(const json& args, ParseContext& ctx) {
  if (args.size() != 2) return ctx.error(args_count_error(1, args.size() - 1));
  // Asking for a boolean makes ctx.parse reject a number or string and wrap a value-typed operand
  // in a check, so evaluate calls as_bool without a test.
  auto arg = ctx.parse(args[1], 1, Type::of(Type::Boolean));
  if (!arg) return arg;
  return ExprPtr(std::make_unique<Not>(std::move(*arg)));
}
}  // namespace navorin::maplibre::ops
