// The one table of operators.
#include "maplibre/expression/ops.h"

namespace navorin::maplibre {

// Built on first use and kept until the program ends; the const vector never moves its entries, so
// the ParseFn pointers handed out by find_operator stay valid. Where names share a function, it
// can tell them apart by args[0], as parse_min_max does.
const std::vector<std::pair<std::string, ParseFn>>& operator_table() {
  static const std::vector<std::pair<std::string, ParseFn>> table = {
      {"literal", ops::parse_literal},
      {"get", ops::parse_get},
      {"has", ops::parse_has},
      {"zoom", ops::parse_zoom},
      {"geometry-type", ops::parse_geometry_type},
      {"==", ops::parse_equals},
      {"!=", ops::parse_equals},
      {"<", ops::parse_compare},
      {"<=", ops::parse_compare},
      {">", ops::parse_compare},
      {">=", ops::parse_compare},
      {"!", ops::parse_not},
      {"all", ops::parse_all},
      {"any", ops::parse_any},
      {"case", ops::parse_case},
      {"match", ops::parse_match},
      {"coalesce", ops::parse_coalesce},
      {"step", ops::parse_step},
      {"interpolate", ops::parse_interpolate},
      {"+", ops::parse_arithmetic},
      {"-", ops::parse_arithmetic},
      {"*", ops::parse_arithmetic},
      {"/", ops::parse_arithmetic},
      {"min", ops::parse_min_max},
      {"max", ops::parse_min_max},
      {"concat", ops::parse_concat},
      {"number-format", ops::parse_number_format},
      {"to-string", ops::parse_to_string},
      {"to-number", ops::parse_to_number},
  };
  return table;
}

// Scans for an exact, case-sensitive name and returns null when there is none, which is_expression
// and parse_self rely on.
const ParseFn* find_operator(std::string_view name) {
  for (const auto& [op, fn] : operator_table())
    if (op == name) return &fn;
  return nullptr;
}

namespace ops {
// Parses in order and stops at the first error, dropping the children built so far. Passing i on
// ties each error path to the argument's own position; with first at or past the end the result is
// empty.
Result<std::vector<ExprPtr>> parse_children(const json& args, ParseContext& ctx, size_t first,
                                            std::optional<Type> expected) {
  std::vector<ExprPtr> out;
  for (size_t i = first; i < args.size(); ++i) {
    auto e = ctx.parse(args[i], i, expected);
    if (!e) return e.error();
    out.push_back(std::move(*e));
  }
  return out;
}
}  // namespace ops

}  // namespace navorin::maplibre
