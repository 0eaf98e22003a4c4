/*
 * Turns a number into en-US text by working on its decimal digits as strings, so rounding follows
 * the shortest text of the double and not its binary value. NumberFormat evaluates the number and
 * the optional settings on each call, settles the fraction limits and hands them to
 * format_number_en, which does not check them: it needs 0 <= min_fraction <= max_fraction. Locale
 * and limits are themselves expressions, so bad values surface as evaluation errors.
 */
#include <charconv>
#include <cmath>

#include "maplibre/expression/ops.h"

namespace navorin::maplibre {

// A number as the reference's Intl.NumberFormat("en-US") writes it: the shortest decimal
// text of the double, rounded half away from zero, with comma grouping.
std::string format_number_en(double value, int min_fraction, int max_fraction) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
  // The sign is taken from the input before rounding, so -0.0001 with at most 3 digits gives "-0".
  bool negative = std::signbit(value);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  auto epos = sci.find('e');
  std::string digits;
  for (size_t i = 0; i < epos; ++i)
    if (sci[i] != '.') digits += sci[i];
  int exp10 = 0;
  // from_chars accepts a minus sign but not a plus, so the plus that to_chars writes is stepped
  // over.
  std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
  // value = 0.digits * 10^(exp10+1): split into integer and fraction digit strings.
  int point = exp10 + 1;
  std::string int_part, frac_part;
  // point is where the decimal point falls in digits: 0.05 has digits 5 and point -1, giving
  // fraction "05"; 1200 has digits 12 and point 4, giving "1200"; 12.5 has digits 125 and point 2,
  // giving "12" and "5".
  if (point <= 0) {
    int_part = "0";
    frac_part = std::string(size_t(-point), '0') + digits;
  } else if (size_t(point) >= digits.size()) {
    int_part = digits + std::string(size_t(point) - digits.size(), '0');
  } else {
    int_part = digits.substr(0, size_t(point));
    frac_part = digits.substr(size_t(point));
  }
  if (int(frac_part.size()) > max_fraction) {
    bool round_up = frac_part[size_t(max_fraction)] >= '5';
    frac_part.resize(size_t(max_fraction));
    if (round_up) {
      // Both parts are joined so that a carry can cross the decimal point: 9.995 at 2 digits
      // becomes 999, then 1000, and is split back into "10" and "00" by the unchanged fraction
      // length.
      std::string all = int_part + frac_part;
      int i = int(all.size()) - 1;
      while (i >= 0 && all[size_t(i)] == '9') all[size_t(i--)] = '0';
      if (i < 0) all.insert(all.begin(), '1');
      else all[size_t(i)]++;
      int_part = all.substr(0, all.size() - frac_part.size());
      frac_part = all.substr(all.size() - frac_part.size());
    }
  }
  while (int(frac_part.size()) > min_fraction && !frac_part.empty() && frac_part.back() == '0') frac_part.pop_back();
  while (int(frac_part.size()) < min_fraction) frac_part += '0';
  size_t lead = int_part.find_first_not_of('0');
  int_part = lead == std::string::npos ? "0" : int_part.substr(lead);
  std::string grouped;
  for (size_t i = 0; i < int_part.size(); ++i) {
    // A comma goes before a digit when the count still to write is a multiple of three: 1234567
    // gets them at i = 1 and i = 4.
    if (i > 0 && (int_part.size() - i) % 3 == 0) grouped += ',';
    grouped += int_part[i];
  }
  std::string out = negative ? "-" : "";
  out += grouped;
  if (!frac_part.empty()) out += "." + frac_part;
  return out;
}

namespace ops {
namespace {
class NumberFormat : public Expression {
 public:
  NumberFormat(ExprPtr number, ExprPtr locale, ExprPtr min_fd, ExprPtr max_fd)
      : Expression(Type::of(Type::String)), number_(std::move(number)), locale_(std::move(locale)),
        min_(std::move(min_fd)), max_(std::move(max_fd)) {
    for (auto* e : {&number_, &locale_, &min_, &max_})
      if (*e) absorb(**e);
  }
  EvalResult evaluate(const EvalContext& ctx) const override {
    auto n = number_->evaluate(ctx);
    if (!n) return n;
    std::optional<double> min_fd, max_fd;
    if (min_) {
      auto v = min_->evaluate(ctx);
      if (!v) return v;
      // The reference passes these on only when truthy: a 0 means "use the default".
      if (v->as_number() != 0 && v->as_number() == v->as_number()) min_fd = v->as_number();
    }
    if (max_) {
      auto v = max_->evaluate(ctx);
      if (!v) return v;
      // NaN is unequal to itself, so the second test drops it and the default applies.
      if (v->as_number() != 0 && v->as_number() == v->as_number()) max_fd = v->as_number();
    }
    if (locale_) {
      auto v = locale_->evaluate(ctx);
      if (!v) return v;
      if (v->as_string() != "en-US" && v->as_string() != "en")
        return eval_error("Only the en-US locale is supported by number-format here.");
    }
    // Intl's defaults and range checks: minimum 0, maximum max(minimum, 3).
    double lo = min_fd ? std::floor(*min_fd) : (max_fd ? std::min(0.0, std::floor(*max_fd)) : 0.0);
    // With only a minimum of 5 the maximum also becomes 5; with neither set the range is 0 to 3; a
    // maximum of 2.7 is floored to 2.
    double hi = max_fd ? std::floor(*max_fd) : std::max(lo, 3.0);
    // The test has to run while these are still doubles, since converting an infinity or a huge
    // value to int is undefined.
    if (lo < 0 || lo > 100 || hi < 0 || hi > 100 || std::isnan(lo) || std::isnan(hi))
      return eval_error("maximumFractionDigits value is out of range.");
    if (hi < lo) return eval_error("maximumFractionDigits value is out of range.");
    return Value(format_number_en(n->as_number(), int(lo), int(hi)));
  }

 private:
  ExprPtr number_, locale_, min_, max_;
};
}  // namespace

// ["number-format", number, {"locale", "min-fraction-digits", "max-fraction-digits"}].
Result<ExprPtr> parse_number_format(const json& args, ParseContext& ctx) {
  if (args.size() != 3) return ctx.error(args_count_error(2, args.size() - 1));
  auto number = ctx.parse(args[1], 1, Type::of(Type::Number));
  if (!number) return number;
  const json& options = args[2];
  if (!options.is_object()) return ctx.error("NumberFormat options argument must be an object.");
  ExprPtr locale, min_fd, max_fd;
  // operator[] on a const json needs an existing key, hence the contains test before each read; an
  // absent option leaves its pointer null.
  if (options.contains("locale")) {
    auto e = ctx.parse(options["locale"], 1, Type::of(Type::String));
    if (!e) return e;
    locale = std::move(*e);
  }
  if (options.contains("currency")) return ctx.error("Currency formatting is not supported.");
  if (options.contains("min-fraction-digits")) {
    auto e = ctx.parse(options["min-fraction-digits"], 1, Type::of(Type::Number));
    if (!e) return e;
    min_fd = std::move(*e);
  }
  if (options.contains("max-fraction-digits")) {
    auto e = ctx.parse(options["max-fraction-digits"], 1, Type::of(Type::Number));
    if (!e) return e;
    max_fd = std::move(*e);
  }
  return ExprPtr(std::make_unique<NumberFormat>(std::move(*number), std::move(locale), std::move(min_fd), std::move(max_fd)));
}
}  // namespace ops
}  // namespace navorin::maplibre
