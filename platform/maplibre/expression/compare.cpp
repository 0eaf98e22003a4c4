/*
 * Ordering comparisons, plus the operand parser that the equality operators also use. Types are
 * checked twice: parsing rejects pairs whose static types can't match, and evaluate checks the
 * actual kinds, since an operand of type Value is only known then.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
// Value is let through because its real kind shows only at evaluation.
bool order_comparable(Type::Kind k) { return k == Type::String || k == Type::Number || k == Type::Value; }

class Compare : public Expression {
 public:
  Compare(std::string op, ExprPtr lhs, ExprPtr rhs)
      : Expression(Type::of(Type::Boolean)), op_(std::move(op)), lhs_(std::move(lhs)), rhs_(std::move(rhs)) {
    absorb(*lhs_);
    absorb(*rhs_);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto a = lhs_->evaluate(ctx);
    if (!a) return a;
    auto b = rhs_->evaluate(ctx);
    if (!b) return b;
    // A missing property (null) or a mix of kinds is an evaluation error, not false.
    if (a->kind() != b->kind() || !(a->is_number() || a->is_string()))
      return eval_error("Expected arguments for \"" + op_ + "\" to be (string, string) or (number, number), but found (" +
                        kind_name(a->kind()) + ", " + kind_name(b->kind()) + ") instead.");
    // Both kinds reduce to a sign, -1, 0 or 1, that the operators below test against zero: 2 and 5
    // give -1, so "<" and "<=" hold.
    int c;
    if (a->is_number()) {
      double x = a->as_number(), y = b->as_number();
      c = x < y ? -1 : (x > y ? 1 : 0);
      // NaN would otherwise leave c at 0 and make "<=" and ">=" true; here all four operators give
      // false.
      if (x != x || y != y) return Value(false);
    } else {
      // Compares bytes, with no locale or case folding, so "Z" sorts before "a".
      int r = a->as_string().compare(b->as_string());
      c = r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    if (op_ == "<") return Value(c < 0);
    if (op_ == "<=") return Value(c <= 0);
    if (op_ == ">") return Value(c > 0);
    return Value(c >= 0);
  }

 private:
  std::string op_;
  ExprPtr lhs_, rhs_;
};
}  // namespace

// Parses both operands with no particular type wanted, then applies the caller's `comparable` test
// to each static type. The caller passes the test because ordering and equality accept different
// kinds. Errors for one operand carry its index.
Result<std::pair<ExprPtr, ExprPtr>> parse_comparison_operands(const json& args, ParseContext& ctx,
                                                              bool (*comparable)(Type::Kind)) {
  const std::string& op = args[0].get_ref<const std::string&>();
  if (args.size() != 3 && args.size() != 4) return ctx.error("Expected two or three arguments.");
  auto lhs = ctx.parse(args[1], 1, Type::of(Type::Value));
  if (!lhs) return lhs.error();
  if (!comparable((*lhs)->type().kind))
    return ctx.error_at(1, "\"" + op + "\" comparisons are not supported for type '" + type_name((*lhs)->type()) + "'.");
  auto rhs = ctx.parse(args[2], 2, Type::of(Type::Value));
  if (!rhs) return rhs.error();
  if (!comparable((*rhs)->type().kind))
    return ctx.error_at(2, "\"" + op + "\" comparisons are not supported for type '" + type_name((*rhs)->type()) + "'.");
  Type::Kind lk = (*lhs)->type().kind, rk = (*rhs)->type().kind;
  // Two different known types are refused here, such as number with string. If either side is
  // Value the pair passes, and the node's evaluate deals with the kinds it meets.
  if (lk != rk && lk != Type::Value && rk != Type::Value)
    return ctx.error("Cannot compare types '" + type_name((*lhs)->type()) + "' and '" + type_name((*rhs)->type()) + "'.");
  // Reached only when both operands are valid, so their errors are reported first.
  if (args.size() == 4) return ctx.error_at(3, "Collators are not supported.");
  return std::pair{std::move(*lhs), std::move(*rhs)};
}

// ["<", a, b], ["<=", ...], [">", ...], [">=", ...] on two numbers or two strings.
Result<ExprPtr> parse_compare(const json& args, ParseContext& ctx) {
  auto operands = parse_comparison_operands(args, ctx, order_comparable);
  if (!operands) return operands.error();
  return ExprPtr(std::make_unique<Compare>(args[0].get<std::string>(), std::move(operands->first),
                                           std::move(operands->second)));
}
}  // namespace navorin::maplibre::ops
