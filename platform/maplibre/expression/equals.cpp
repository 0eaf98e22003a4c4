#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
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
    return Value(negate_ ? !eq : eq);
  }

 private:
  bool negate_;
  ExprPtr lhs_, rhs_;
};
}  // namespace

// ["==", a, b] and ["!=", a, b].
Result<ExprPtr> parse_equals(const json& args, ParseContext& ctx) {
  const std::string& op = args[0].get_ref<const std::string&>();
  if (args.size() != 3 && args.size() != 4) return ctx.error("Expected two or three arguments.");
  auto lhs = ctx.parse(args[1], 1, Type::of(Type::Value));
  if (!lhs) return lhs;
  if (!equality_comparable((*lhs)->type().kind))
    return ctx.error_at(1, "\"" + op + "\" comparisons are not supported for type '" + type_name((*lhs)->type()) + "'.");
  auto rhs = ctx.parse(args[2], 2, Type::of(Type::Value));
  if (!rhs) return rhs;
  if (!equality_comparable((*rhs)->type().kind))
    return ctx.error_at(2, "\"" + op + "\" comparisons are not supported for type '" + type_name((*rhs)->type()) + "'.");
  Type::Kind lk = (*lhs)->type().kind, rk = (*rhs)->type().kind;
  if (lk != rk && lk != Type::Value && rk != Type::Value)
    return ctx.error("Cannot compare types '" + type_name((*lhs)->type()) + "' and '" + type_name((*rhs)->type()) + "'.");
  if (args.size() == 4) return ctx.error_at(3, "Collators are not supported.");
  return ExprPtr(std::make_unique<Equals>(op == "!=", std::move(*lhs), std::move(*rhs)));
}
}  // namespace navorin::maplibre::ops
