/*
 * Smooth curves between stops. parse_interpolate checks that the stops are ascending numbers and
 * that the output type can be blended. Interpolate then finds the two stops around the input,
 * turns the position between them into a factor, and blends their outputs by it.
 */
#include <cmath>

#include "maplibre/expression/curve.h"
#include "maplibre/expression/ops.h"

namespace navorin::maplibre::ops {
namespace {

// The reference's interpolation factor: exponential with `base` (1 is linear).
double factor(double base, double input, double lower, double upper) {
  double diff = upper - lower;
  double progress = input - lower;
  if (diff == 0) return 0;
  // Not just a shortcut: with base 1 the formula below would be 0 / 0.
  if (base == 1) return progress / diff;
  // With base 2, stops 10 and 12 and input 11 this is (2 - 1) / (4 - 1), a third of the way where
  // linear would give half.
  return (std::pow(base, progress) - 1) / (std::pow(base, diff) - 1);
}

// Mixes two outputs of the same kind, with t = 0 giving a and t = 1 giving b. Arrays must have
// equal lengths and are blended item by item through recursion: [0, 10] and [4, 20] at 0.25 give
// [1, 12.5]. Any other pair is an evaluation error.
Result<Value> blend(const Value& a, const Value& b, double t) {
  if (a.is_number() && b.is_number()) return Value(a.as_number() + t * (b.as_number() - a.as_number()));
  if (a.is_color() && b.is_color()) {
    // On straight (not premultiplied) components, as the reference does.
    const Color &x = a.as_color(), &y = b.as_color();
    auto mix = [&](double p, double q) { return p + t * (q - p); };
    return Value(Color{mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)});
  }
  if (a.is_array() && b.is_array() && a.as_array().size() == b.as_array().size()) {
    ValueArray out;
    for (size_t i = 0; i < a.as_array().size(); ++i) {
      auto v = blend(a.as_array()[i], b.as_array()[i], t);
      if (!v) return v;
      out.push_back(*v);
    }
    return Value(std::move(out));
  }
  return eval_error("Cannot interpolate between these values.");
}

class Interpolate : public Expression {
 public:
  Interpolate(Type t, double base, ExprPtr input, std::vector<double> stops, std::vector<ExprPtr> outputs)
      : Expression(t), base_(base), input_(std::move(input)), stops_(std::move(stops)), outputs_(std::move(outputs)) {
    // Only the bare zoom as input makes a zoom curve. A computed input such as zoom plus one is
    // absorbed and counts as kZoom, and so does a curve nested in an output.
    if (input_->is_zoom()) add_deps(kCurve);
    else absorb(*input_);
    for (const auto& o : outputs_) absorb(*o);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto in = input_->evaluate(ctx);
    if (!in) return in;
    double x = in->as_number();
    // Outside the stops the nearest output holds, with no extrapolation and no other output
    // evaluated. Beyond these two returns there are at least two stops, so i + 1 below is a valid
    // index.
    if (stops_.size() == 1 || x <= stops_.front()) return outputs_.front()->evaluate(ctx);
    if (x >= stops_.back()) return outputs_.back()->evaluate(ctx);
    size_t i = stop_index(stops_, x);
    // For stops 0, 10, 30 and input 20, i is 1 and the linear factor is (20 - 10) / (30 - 10) =
    // 0.5.
    double t = factor(base_, x, stops_[i], stops_[i + 1]);
    auto lo = outputs_[i]->evaluate(ctx);
    if (!lo) return lo;
    auto hi = outputs_[i + 1]->evaluate(ctx);
    if (!hi) return hi;
    return blend(*lo, *hi, t);
  }

 private:
  double base_;
  ExprPtr input_;
  std::vector<double> stops_;
  std::vector<ExprPtr> outputs_;
};
}  // namespace

// ["interpolate", ["linear"] | ["exponential", base], input, stop, out, ...] on numbers,
// colours and arrays of numbers.
Result<ExprPtr> parse_interpolate(const json& args, ParseContext& ctx) {
  if (args.size() < 5) return ctx.error("Expected at least 4 arguments, but found only " + std::to_string(args.size() - 1) + ".");
  // Type and input make two arguments and each stop adds two more, so the count without the
  // operator name is even.
  if ((args.size() - 1) % 2 != 0) return ctx.error("Expected an even number of arguments.");
  const json& kind = args[1];
  if (!kind.is_array() || kind.empty() || !kind[0].is_string()) return ctx.error_at(1, "Expected an interpolation type expression.");
  double base = 1;
  const std::string& name = kind[0].get_ref<const std::string&>();
  if (name == "exponential") {
    if (kind.size() != 2 || !kind[1].is_number())
      return ctx.error_at(1, "Exponential interpolation requires a numeric base.");
    base = kind[1].get<double>();
  } else if (name != "linear") {
    return ctx.error_at(1, "Unknown interpolation type " + name);
  }
  auto input = ctx.parse(args[2], 2, Type::of(Type::Number));
  if (!input) return input;
  std::optional<Type> out_type;
  if (ctx.expected() && ctx.expected()->kind != Type::Value) out_type = ctx.expected();
  std::vector<double> stops;
  std::vector<ExprPtr> outputs;
  for (size_t i = 3; i + 1 < args.size(); i += 2) {
    if (!args[i].is_number())
      return ctx.error_at(i, "Input/output pairs for \"interpolate\" expressions must be defined using literal numeric values (not computed expressions) for the input values.");
    double label = args[i].get<double>();
    // Equal stops are refused too; the binary search in stop_index depends on this order.
    if (!stops.empty() && label <= stops.back())
      return ctx.error_at(i, "Input/output pairs for \"interpolate\" expressions must be arranged with input values in strictly ascending order.");
    auto out = ctx.parse(args[i + 1], i + 1, out_type);
    if (!out) return out;
    // Without an expected type, the first output decides what the later ones are parsed as.
    if (!out_type) out_type = (*out)->type();
    stops.push_back(label);
    outputs.push_back(std::move(*out));
  }
  const Type& t = *out_type;
  // Arrays need number items and a fixed length, since blend can only pair arrays of equal size.
  if (!(t.kind == Type::Number || t.kind == Type::Color || (t.kind == Type::Array && t.item == Type::Number && t.length >= 0)))
    return ctx.error("Type " + type_name(t) + " is not interpolatable.");
  return ExprPtr(std::make_unique<Interpolate>(t, base, std::move(*input), std::move(stops), std::move(outputs)));
}
}  // namespace navorin::maplibre::ops
