/*
 * Conditional choice between outputs. parse_case gives the branches one common output type, and
 * Case tests the conditions in order, evaluating only the output it picks.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Case : public Expression {
 public:
  Case(Type t, std::vector<std::pair<ExprPtr, ExprPtr>> branches, ExprPtr otherwise)
      : Expression(t), branches_(std::move(branches)), otherwise_(std::move(otherwise)) {
    for (const auto& [c, o] : branches_) {
      absorb(*c);
      absorb(*o);
    }
    absorb(*otherwise_);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    for (const auto& [cond, out] : branches_) {
      auto c = cond->evaluate(ctx);
      // A failing condition ends the whole expression; it does not count as false and fall through
      // to the next branch.
      if (!c) return c;
      if (c->as_bool()) return out->evaluate(ctx);
    }
    return otherwise_->evaluate(ctx);
  }

 private:
  std::vector<std::pair<ExprPtr, ExprPtr>> branches_;
  ExprPtr otherwise_;
};
}  // namespace

// ["case", cond, out, ..., fallback]: conditions must be booleans.
Result<ExprPtr> parse_case(const json& args, ParseContext& ctx) {
  if (args.size() < 4) return ctx.error("Expected at least 3 arguments, but found only " + std::to_string(args.size() - 1) + ".");
  // The size includes the operator name, so whole pairs plus a fallback make it even: ["case", c,
  // o, f] has 4 items.
  if (args.size() % 2 != 0) return ctx.error("Expected an odd number of arguments.");
  std::optional<Type> out_type;
  if (ctx.expected() && ctx.expected()->kind != Type::Value) out_type = ctx.expected();
  std::vector<std::pair<ExprPtr, ExprPtr>> branches;
  // Stops short of the fallback: with 6 items i takes 1 and 3, leaving item 5.
  for (size_t i = 1; i + 1 < args.size(); i += 2) {
    auto cond = ctx.parse(args[i], i, Type::of(Type::Boolean));
    if (!cond) return cond;
    auto out = ctx.parse(args[i + 1], i + 1, out_type);
    if (!out) return out;
    // With no expected type the first output sets it, and later outputs and the fallback are
    // parsed against that. The size check above guarantees one pass, so out_type is set by the
    // end.
    if (!out_type) out_type = (*out)->type();
    branches.emplace_back(std::move(*cond), std::move(*out));
  }
  auto otherwise = ctx.parse(args.back(), args.size() - 1, out_type);
  if (!otherwise) return otherwise;
  return ExprPtr(std::make_unique<Case>(*out_type, std::move(branches), std::move(*otherwise)));
}
}  // namespace navorin::maplibre::ops
