/*
 * Equality and its negation in one node. parse_equals reuses the operand parser of the ordering
 * operators with a wider set of allowed types, and evaluate compares kinds before values.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
// Unlike ordering, this admits booleans and null; operands with a static array, object or colour
// type are refused at parse time.
bool equality_comparable(Type::Kind k) {
  return k == Type::String || k == Type::Number || k == Type::Boolean || k == Type::Null || k == Type::Value;
}

class Equals : public Expression {
 public:
  Equals(bool negate, ExprPtr lhs, ExprPtr rhs)
      : Expression(Type::of(Type::Boolean)), negate_(negate), lhs_(std::move(lhs)), rhs_(std::move(rhs)) {
    absorb(*lhs_);
    absorb(*rhs_);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto a = lhs_->evaluate(ctx);
    if (!a) return a;
    auto b = rhs_->evaluate(ctx);
    if (!b) return b;
    // Values of different kinds are simply unequal, never an error.
    bool eq = a->kind() == b->kind() && (a->is_array() || a->is_object() ? false : *a == *b);
    // Arrays and objects that arrive through a Value operand count as unequal even to themselves,
    // so "==" gives false and "!=" true.
    return Value(negate_ ? !eq : eq);
  }

 private:
  bool negate_;
  ExprPtr lhs_, rhs_;
};
}  // namespace

// ["==", a, b] and ["!=", a, b].
Result<ExprPtr> parse_equals(const json& args, ParseContext& ctx) {
  auto operands = parse_comparison_operands(args, ctx, equality_comparable);
  if (!operands) return operands.error();
  return ExprPtr(std::make_unique<Equals>(args[0].get_ref<const std::string&>() == "!=", std::move(operands->first),
                                          std::move(operands->second)));
}
}  // namespace navorin::maplibre::ops
