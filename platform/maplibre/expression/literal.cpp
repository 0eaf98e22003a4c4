#include "maplibre/expression/ops.h"

namespace navorin::maplibre {
Result<ExprPtr> parse_literal_op(const nlohmann::json& args, ParseContext& ctx);
namespace ops {
// ["literal", value]: the value itself, arrays and objects included.
Result<ExprPtr> parse_literal(const json& args, ParseContext& ctx) { return parse_literal_op(args, ctx); }
}  // namespace ops
}  // namespace navorin::maplibre
