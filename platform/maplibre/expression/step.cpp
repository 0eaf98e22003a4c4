/*
 * Evaluates a piecewise constant function of a number. parse_step turns the argument pairs into
 * two parallel lists, stops and outputs, and Step::evaluate depends on their equal length and
 * ascending order when it uses an index from one to read the other. For ["step", x, "a", 5, "b",
 * 10, "c"], an input of 4 gives a, 5 gives b and 12 gives c.
 */
#include "maplibre/expression/curve.h"
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {
class Step : public Expression {
 public:
  Step(Type t, ExprPtr input, std::vector<double> stops, std::vector<ExprPtr> outputs)
      : Expression(t), input_(std::move(input)), stops_(std::move(stops)), outputs_(std::move(outputs)) {
    // A zoom input is recorded as kCurve instead of being absorbed like the other children.
    if (input_->is_zoom()) add_deps(kCurve);
    else absorb(*input_);
    for (const auto& o : outputs_) absorb(*o);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto in = input_->evaluate(ctx);
    if (!in) return in;
    double x = in->as_number();
    // Inputs below the first real stop are settled here without stop_index; the size test comes
    // first so that stops_[1] exists when read.
    if (stops_.size() == 1 || x < stops_[1]) return outputs_[0]->evaluate(ctx);
    return outputs_[stop_index(stops_, x)]->evaluate(ctx);
  }

 private:
  ExprPtr input_;
  std::vector<double> stops_;  // stops_[0] stands for minus infinity
  std::vector<ExprPtr> outputs_;
};
}  // namespace

// ["step", input, out0, stop1, out1, ...]: the output of the last stop not above the input.
Result<ExprPtr> parse_step(const json& args, ParseContext& ctx) {
  if (args.size() < 4) return ctx.error("Expected at least 4 arguments, but found only " + std::to_string(args.size() - 1) + ".");
  if ((args.size() - 1) % 2 != 0) return ctx.error("Expected an even number of arguments.");
  auto input = ctx.parse(args[1], 1, Type::of(Type::Number));
  if (!input) return input;
  std::optional<Type> out_type;
  if (ctx.expected() && ctx.expected()->kind != Type::Value) out_type = ctx.expected();
  std::vector<double> stops;
  std::vector<ExprPtr> outputs;
  auto first = ctx.parse(args[2], 2, out_type);
  if (!first) return first;
  if (!out_type) out_type = (*first)->type();
  // Placeholder paired with the first output, to keep both lists the same length.
  stops.push_back(-1e308);
  outputs.push_back(std::move(*first));
  for (size_t i = 3; i + 1 < args.size(); i += 2) {
    if (!args[i].is_number())
      return ctx.error_at(i, "Input/output pairs for \"step\" expressions must be defined using literal numeric values (not computed expressions) for the input values.");
    double label = args[i].get<double>();
    // The placeholder is left out of the order test, so it puts no lower bound on the first label;
    // from then on an equal label is refused too.
    if (stops.size() > 1 && label <= stops.back())
      return ctx.error_at(i, "Input/output pairs for \"step\" expressions must be arranged with input values in strictly ascending order.");
    auto out = ctx.parse(args[i + 1], i + 1, out_type);
    if (!out) return out;
    stops.push_back(label);
    outputs.push_back(std::move(*out));
  }
  return ExprPtr(std::make_unique<Step>(*out_type, std::move(*input), std::move(stops), std::move(outputs)));
}
}  // namespace navorin::maplibre::ops
