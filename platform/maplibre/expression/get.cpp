/*
 * Property lookup on the current feature. The key is itself an expression, evaluated on each call,
 * and the result is typed Value because a property's kind is unknown at parse time.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Get : public Expression {
 public:
  explicit Get(ExprPtr key) : Expression(Type::of(Type::Value)), key_(std::move(key)) {
    absorb(*key_);
    // Needed even for a literal key, whose own dependencies are empty.
    add_deps(kFeature);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto key = key_->evaluate(ctx);
    if (!key) return key;
    // No feature and no such property both give null, but a failing key is reported before either.
    if (!ctx.feature) return Value();
    const Value* v = ctx.feature->property(key->as_string());
    return v ? *v : Value();
  }

 private:
  ExprPtr key_;
};
}  // namespace

// ["get", key]: a feature property, null when absent.
Result<ExprPtr> parse_get(const json& args, ParseContext& ctx) {
  if (args.size() != 2) return ctx.error(args_count_error(1, args.size() - 1));
  auto key = ctx.parse(args[1], 1, Type::of(Type::String));
  if (!key) return key;
  return ExprPtr(std::make_unique<Get>(std::move(*key)));
}
}  // namespace navorin::maplibre::ops
