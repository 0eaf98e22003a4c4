// Parse functions of the operators, one per file; registry.cpp puts them in the table.
#pragma once

#include "maplibre/expression/expression.h"

namespace navorin::maplibre::ops {

using nlohmann::json;

#define NAVORIN_OP(fn) Result<ExprPtr> fn(const json& args, ParseContext& ctx)
NAVORIN_OP(parse_literal);
NAVORIN_OP(parse_get);
NAVORIN_OP(parse_has);
NAVORIN_OP(parse_zoom);
NAVORIN_OP(parse_geometry_type);
NAVORIN_OP(parse_equals);
NAVORIN_OP(parse_compare);
NAVORIN_OP(parse_not);
NAVORIN_OP(parse_all);
NAVORIN_OP(parse_any);
NAVORIN_OP(parse_case);
NAVORIN_OP(parse_match);
NAVORIN_OP(parse_coalesce);
NAVORIN_OP(parse_step);
NAVORIN_OP(parse_interpolate);
NAVORIN_OP(parse_arithmetic);
NAVORIN_OP(parse_min_max);
NAVORIN_OP(parse_concat);
NAVORIN_OP(parse_number_format);
NAVORIN_OP(parse_to_string);
NAVORIN_OP(parse_to_number);
#undef NAVORIN_OP

// Children parsed from args[first..] with one expected type.
Result<std::vector<ExprPtr>> parse_children(const json& args, ParseContext& ctx, size_t first,
                                            std::optional<Type> expected);

// The two operands of a comparison (==, !=, <, <=, >, >=), each of a kind the operator takes
// and of one kind between them; a collator is refused.
Result<std::pair<ExprPtr, ExprPtr>> parse_comparison_operands(const json& args, ParseContext& ctx,
                                                              bool (*comparable)(Type::Kind));

}  // namespace navorin::maplibre::ops
