/*
 * Reads the geometry type of the feature being drawn; evaluated without a feature it gives null.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class GeometryType : public Expression {
 public:
  // There is no child to absorb, so the feature dependency is added by hand; otherwise
  // is_constant() would be true.
  GeometryType() : Expression(Type::of(Type::String)) { add_deps(kFeature); }
  EvalResult evaluate(const EvalContext& ctx) const override {
    if (!ctx.feature) return Value();
    return Value(ctx.feature->geometry_type());
  }
};
}  // namespace

Result<ExprPtr> parse_geometry_type(const json& args, ParseContext& ctx) {
  if (args.size() != 1) return ctx.error(args_count_error(0, args.size() - 1));
  return ExprPtr(std::make_unique<GeometryType>());
}
}  // namespace navorin::maplibre::ops
