/*
 * Evaluates an input once and picks an output by comparing the result with literal labels.
 * parse_match flattens the labels into (value, output index) pairs, so several labels can share
 * one output expression, and Match::evaluate scans those pairs in source order. Labels are read
 * before the input is parsed, because their kind decides which input type is acceptable. An input
 * typed as value passes at parse time and is tested on evaluation instead.
 */
#include <cmath>

#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Match : public Expression {
 public:
  Match(Type t, Type::Kind input_kind, ExprPtr input, std::vector<std::pair<Value, size_t>> cases,
        std::vector<ExprPtr> outputs, ExprPtr otherwise)
      : Expression(t), input_kind_(input_kind), input_(std::move(input)), cases_(std::move(cases)),
        outputs_(std::move(outputs)), otherwise_(std::move(otherwise)) {
    absorb(*input_);
    for (const auto& o : outputs_) absorb(*o);
    absorb(*otherwise_);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto in = input_->evaluate(ctx);
    // A failed input is passed on as the error; it does not select the fallback.
    if (!in) return in;
    // An input of another kind than the labels takes the fallback, as in the reference.
    if (type_of(*in).kind == input_kind_)
      for (const auto& [label, index] : cases_)
        if (label == *in) return outputs_[index]->evaluate(ctx);
    return otherwise_->evaluate(ctx);
  }

 private:
  Type::Kind input_kind_;
  ExprPtr input_;
  std::vector<std::pair<Value, size_t>> cases_;
  std::vector<ExprPtr> outputs_;
  ExprPtr otherwise_;
};
}  // namespace

// ["match", input, label(s), out, ..., fallback]; labels are number or string literals.
Result<ExprPtr> parse_match(const json& args, ParseContext& ctx) {
  if (args.size() < 5) return ctx.error("Expected at least 4 arguments, but found only " + std::to_string(args.size() - 1) + ".");
  if (args.size() % 2 != 1) return ctx.error("Expected an even number of arguments.");
  std::optional<Type> out_type;
  // Without a concrete expected type, the first output sets the type that later outputs and the
  // fallback are parsed against.
  if (ctx.expected() && ctx.expected()->kind != Type::Value) out_type = ctx.expected();
  std::optional<Type::Kind> input_kind;
  std::vector<std::pair<Value, size_t>> cases;
  std::vector<ExprPtr> outputs;
  for (size_t i = 2; i + 1 < args.size(); i += 2) {
    json labels = args[i];
    if (!labels.is_array()) labels = json::array({labels});
    else if (labels.empty()) return ctx.error_at(i, "Expected at least one branch label.");
    for (size_t j = 0; j < labels.size(); ++j) {
      const json& label = labels[j];
      auto label_error = [&](const std::string& m) {
        return args[i].is_array() ? Error{ctx.key() + "[" + std::to_string(i) + "][" + std::to_string(j) + "]: " + m}
                                  : ctx.error_at(i, m);
      };
      if (!label.is_string() && !label.is_number()) return label_error("Branch labels must be numbers or strings.");
      if (label.is_number()) {
        double d = label.get<double>();
        // Beyond this magnitude neighbouring integers can share one double, so distinct labels
        // could no longer be told apart.
        if (std::fabs(d) > 9007199254740991.0) return label_error("Branch labels must be integers no larger than 9007199254740991.");
        if (std::floor(d) != d) return label_error("Numeric branch labels must be integer values.");
      }
      Type::Kind k = label.is_string() ? Type::String : Type::Number;
      if (!input_kind) input_kind = k;
      else if (*input_kind != k) return label_error("Expected " + type_name(Type::of(*input_kind)) + " but found " + type_name(Type::of(k)) + " instead.");
      Value v = json_to_value(label);
      for (const auto& c : cases)
        if (c.first == v) return label_error("Branch labels must be unique.");
      // outputs.size() is the index this branch's output gets once pushed below: in ["match", x,
      // ["a", "b"], 1, "c", 2, 0] the pairs are a to 0, b to 0 and c to 1.
      cases.emplace_back(std::move(v), outputs.size());
    }
    auto out = ctx.parse(args[i + 1], i + 1, out_type);
    if (!out) return out;
    if (!out_type) out_type = (*out)->type();
    outputs.push_back(std::move(*out));
  }
  // At least five entries and no empty label list mean that one label has been seen, so input_kind
  // and out_type hold values from here on.
  auto input = ctx.parse(args[1], 1, Type::of(Type::Value));
  if (!input) return input;
  if ((*input)->type().kind != Type::Value)
    if (auto err = check_subtype(Type::of(*input_kind), (*input)->type())) return ctx.error_at(1, *err);
  auto otherwise = ctx.parse(args.back(), args.size() - 1, out_type);
  if (!otherwise) return otherwise;
  return ExprPtr(std::make_unique<Match>(*out_type, *input_kind, std::move(*input), std::move(cases),
                                         std::move(outputs), std::move(*otherwise)));
}
}  // namespace navorin::maplibre::ops
