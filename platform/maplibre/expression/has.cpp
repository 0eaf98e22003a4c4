#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Has : public Expression {
 public:
  explicit Has(ExprPtr key) : Expression(Type::of(Type::Boolean)), key_(std::move(key)) {
    absorb(*key_);
    add_deps(kFeature);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto key = key_->evaluate(ctx);
    if (!key) return key;
    return Value(ctx.feature && ctx.feature->property(key->as_string()) != nullptr);
  }

 private:
  ExprPtr key_;
};
}  // namespace

// ["has", key]: whether the feature has the property (a null value counts as present).
Result<ExprPtr> parse_has(const json& args, ParseContext& ctx) {
  if (args.size() != 2) return ctx.error(args_count_error(1, args.size() - 1));
  auto key = ctx.parse(args[1], 1, Type::of(Type::String));
  if (!key) return key;
  return ExprPtr(std::make_unique<Has>(std::move(*key)));
}
}  // namespace navorin::maplibre::ops
