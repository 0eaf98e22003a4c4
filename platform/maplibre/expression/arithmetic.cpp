/*
 * One node class serves the four basic arithmetic operators. parse_arithmetic settles the operator
 * and the argument counts, and evaluate relies on those checks when it indexes its operands.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Arithmetic : public Expression {
 public:
  Arithmetic(char op, std::vector<ExprPtr> args) : Expression(Type::of(Type::Number)), op_(op), args_(std::move(args)) {
    for (const auto& a : args_) absorb(*a);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    // Operands are evaluated before the operator is looked at, so the first failing one ends the
    // evaluation whatever the operator.
    std::vector<double> v;
    for (const auto& a : args_) {
      auto r = a->evaluate(ctx);
      if (!r) return r;
      v.push_back(r->as_number());
    }
    switch (op_) {
      case '+': {
        double s = 0;
        for (double x : v) s += x;
        return Value(s);
      }
      case '*': {
        double p = 1;
        for (double x : v) p *= x;
        return Value(p);
      }
      // The operand count picks the meaning: [5] gives -5, [5, 3] gives 2.
      case '-': return Value(v.size() == 1 ? -v[0] : v[0] - v[1]);
      default: return Value(v[0] / v[1]);
    }
  }

 private:
  char op_;
  std::vector<ExprPtr> args_;
};
}  // namespace

// ["+", ...], ["*", ...], ["-", a] or ["-", a, b], ["/", a, b] on numbers.
Result<ExprPtr> parse_arithmetic(const json& args, ParseContext& ctx) {
  // One character tells the operators apart; evaluate treats whatever is not '+', '*' or '-' as
  // division.
  char op = args[0].get_ref<const std::string&>()[0];
  size_t n = args.size() - 1;
  if (op == '-' && n != 1 && n != 2) return ctx.error("Expected 1 or 2 arguments, but found " + std::to_string(n) + " instead.");
  if (op == '/' && n != 2) return ctx.error(args_count_error(2, n));
  auto children = parse_children(args, ctx, 1, Type::of(Type::Number));
  if (!children) return children.error();
  return ExprPtr(std::make_unique<Arithmetic>(op, std::move(*children)));
}
}  // namespace navorin::maplibre::ops
