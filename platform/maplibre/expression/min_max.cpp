/*
 * Folds numeric arguments into their minimum or maximum, with parse_min_max reading the operator
 * name from args[0] to choose which.
 */
#include <cmath>
#include <limits>

#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class MinMax : public Expression {
 public:
  MinMax(bool is_min, std::vector<ExprPtr> args) : Expression(Type::of(Type::Number)), min_(is_min), args_(std::move(args)) {
    for (const auto& a : args_) absorb(*a);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    // The start value gives way to any finite argument, so min of 3, 1, 2 goes infinity, 3, 1, 1;
    // with no arguments it is itself the result.
    double acc = min_ ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    for (const auto& a : args_) {
      auto r = a->evaluate(ctx);
      if (!r) return r;
      double x = r->as_number();
      // std::min and std::max would keep acc here, as comparisons with NaN are false.
      if (std::isnan(x)) return Value(x);  // as Math.min/Math.max
      acc = min_ ? std::min(acc, x) : std::max(acc, x);
    }
    return Value(acc);
  }

 private:
  bool min_;
  std::vector<ExprPtr> args_;
};
}  // namespace

// ["min", ...] and ["max", ...] on numbers.
Result<ExprPtr> parse_min_max(const json& args, ParseContext& ctx) {
  auto children = parse_children(args, ctx, 1, Type::of(Type::Number));
  if (!children) return children.error();
  return ExprPtr(std::make_unique<MinMax>(args[0] == "min", std::move(*children)));
}
}  // namespace navorin::maplibre::ops
