/*
 * Turns a style's filter into a yes-or-no test on features. Parsing first decides from the JSON's
 * shape which of two syntaxes it uses, then holds either a LegacyFilter, which walks the JSON at
 * each evaluation, or the result of parse_expression. Both sit behind one Expression pointer, so
 * calling a Filter is the same for either. A null filter leaves that pointer empty and lets every
 * feature pass.
 */
#include "maplibre/style/filter.h"

namespace navorin::maplibre {

using nlohmann::json;

// Operators such as "==" exist in both syntaxes, so the operands decide: ["==", "kind", "deep"] is
// the older form, ["==", ["get", "kind"], "deep"] an expression.
bool is_expression_filter(const json& f) {
  if (f.is_boolean()) return true;
  if (!f.is_array() || f.empty()) return false;
  if (!f[0].is_string()) return true;
  const std::string& op = f[0].get_ref<const std::string&>();
  if (op == "has") return f.size() >= 2 && f[1] != "$id" && f[1] != "$type";
  // The older form lists its values inline, as in ["in", "kind", "a", "b"]; an array in third
  // place marks an expression.
  if (op == "in") return f.size() >= 3 && (!f[1].is_string() || f[2].is_array());
  if (op == "!in" || op == "!has" || op == "none") return false;
  if (op == "==" || op == "!=" || op == ">" || op == ">=" || op == "<" || op == "<=")
    return f.size() != 3 || f[1].is_array() || f[2].is_array();
  if (op == "any" || op == "all") {
    // A single older child makes the whole combination older, since one evaluator has to handle
    // all of it.
    for (size_t i = 1; i < f.size(); ++i)
      if (!is_expression_filter(f[i]) && !f[i].is_boolean()) return false;
    return true;
  }
  // Operators not listed above go to the expression parser, which can report an error; the older
  // form has no such check.
  return true;
}

namespace {

// The older form: keys name properties ("$type" the geometry, "$id" the id); comparisons
// of different kinds are false rather than errors.
class LegacyFilter : public Expression {
 public:
  explicit LegacyFilter(json f) : Expression(Type::of(Type::Boolean)), f_(std::move(f)) { add_deps(kFeature); }
  EvalResult evaluate(const EvalContext& ctx) const override { return Value(test(f_, ctx)); }

 private:
  // present tells a missing property from one that holds a default Value, which "has" and "!has"
  // depend on.
  static Value lookup(const std::string& key, const EvalContext& ctx, bool* present) {
    *present = false;
    if (!ctx.feature) return Value();
    if (key == "$type") {
      *present = true;
      return Value(ctx.feature->geometry_type());
    }
    const Value* v = ctx.feature->property(key);
    if (v) *present = true;
    return v ? *v : Value();
  }
  // The JSON arrives here unchecked, so a malformed filter gives false at evaluation and not an
  // error at parsing.
  static bool test(const json& f, const EvalContext& ctx) {
    if (f.is_boolean()) return f.get<bool>();
    if (!f.is_array() || f.empty() || !f[0].is_string()) return false;
    const std::string& op = f[0].get_ref<const std::string&>();
    if (op == "all" || op == "any" || op == "none") {
      for (size_t i = 1; i < f.size(); ++i) {
        bool r = test(f[i], ctx);
        if (op == "all" && !r) return false;
        if (op == "any" && r) return true;
        if (op == "none" && r) return false;
      }
      // No child settled it: "all" and "none" then hold, even without children, and "any" doesn't.
      return op != "any";
    }
    if (f.size() < 2 || !f[1].is_string()) return false;
    bool present = false;
    Value v = lookup(f[1].get<std::string>(), ctx, &present);
    if (op == "has") return present;
    if (op == "!has") return !present;
    if (op == "in" || op == "!in") {
      bool found = false;
      for (size_t i = 2; i < f.size(); ++i) found = found || json_to_value(f[i]) == v;
      return op == "in" ? found : !found;
    }
    if (f.size() < 3) return false;
    Value w = json_to_value(f[2]);
    if (op == "==") return v == w;
    if (op == "!=") return v != w;
    // Order is defined only within one kind: for the text "10" and the number 9, both "<" and ">="
    // are false.
    if (v.kind() != w.kind() || !(v.is_number() || v.is_string())) return false;
    int c = v.is_number() ? (v.as_number() < w.as_number() ? -1 : v.as_number() > w.as_number() ? 1 : 0)
                          : v.as_string().compare(w.as_string());
    if (op == "<") return c < 0;
    if (op == "<=") return c <= 0;
    if (op == ">") return c > 0;
    if (op == ">=") return c >= 0;
    return false;
  }
  json f_;
};

}  // namespace

Result<Filter> Filter::parse(const json& value, const std::string& key) {
  Filter f;
  if (value.is_null()) return f;
  if (!is_expression_filter(value)) {
    f.expr_ = std::make_shared<LegacyFilter>(value);
    return f;
  }
  auto e = parse_expression(value, key, Type::of(Type::Boolean));
  if (!e) return e.error();
  f.expr_ = std::move(*e);
  return f;
}

bool Filter::operator()(const EvalContext& ctx) const {
  if (!expr_) return true;
  auto v = expr_->evaluate(ctx);
  // An evaluation error or a result that isn't boolean counts as no match.
  return v && v->is_bool() && v->as_bool();
}

}  // namespace navorin::maplibre
