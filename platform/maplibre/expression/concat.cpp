/*
 * Text-producing operators: Concat joins any number of values and ToString converts a single one.
 * Both accept arguments of any type and rely on value_to_string, so a value reads the same through
 * either. The conversion happens at evaluation, after each argument's error check.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Concat : public Expression {
 public:
  explicit Concat(std::vector<ExprPtr> args) : Expression(Type::of(Type::String)), args_(std::move(args)) {
    for (const auto& a : args_) absorb(*a);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    std::string out;
    for (const auto& a : args_) {
      auto r = a->evaluate(ctx);
      // One failing argument discards the text gathered so far; no partial string is returned.
      if (!r) return r;
      out += value_to_string(*r);
    }
    return Value(std::move(out));
  }

 private:
  std::vector<ExprPtr> args_;
};

// Differs from Concat in taking exactly one argument, which parse_to_string enforces; for that one
// argument both give the same text.
class ToString : public Expression {
 public:
  explicit ToString(ExprPtr arg) : Expression(Type::of(Type::String)), arg_(std::move(arg)) { absorb(*arg_); }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto r = arg_->evaluate(ctx);
    if (!r) return r;
    return Value(value_to_string(*r));
  }

 private:
  ExprPtr arg_;
};
}  // namespace

// ["concat", ...]: the texts of all arguments joined (null is empty, numbers as JavaScript writes them).
Result<ExprPtr> parse_concat(const json& args, ParseContext& ctx) {
  // Asking for Value rather than String lets numbers, booleans and null in as they are, leaving
  // the conversion to evaluate.
  auto children = parse_children(args, ctx, 1, Type::of(Type::Value));
  if (!children) return children.error();
  return ExprPtr(std::make_unique<Concat>(std::move(*children)));
}

// ["to-string", value].
Result<ExprPtr> parse_to_string(const json& args, ParseContext& ctx) {
  if (args.size() != 2) return ctx.error(args_count_error(1, args.size() - 1));
  auto arg = ctx.parse(args[1], 1, Type::of(Type::Value));
  if (!arg) return arg;
  return ExprPtr(std::make_unique<ToString>(std::move(*arg)));
}
}  // namespace navorin::maplibre::ops
