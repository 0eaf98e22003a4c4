/*
 * Implements the zoom operator, which takes no arguments and returns the zoom of the evaluation
 * context.
 */
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Zoom : public Expression {
 public:
  Zoom() : Expression(Type::of(Type::Number)) { add_deps(kZoom); }
  EvalResult evaluate(const EvalContext& ctx) const override { return Value(ctx.zoom); }
  bool is_zoom() const override { return true; }
};
}  // namespace

Result<ExprPtr> parse_zoom(const json& args, ParseContext& ctx) {
  // The operator name counts in args, hence the 1.
  if (args.size() != 1) return ctx.error(args_count_error(0, args.size() - 1));
  return ExprPtr(std::make_unique<Zoom>());
}
}  // namespace navorin::maplibre::ops
