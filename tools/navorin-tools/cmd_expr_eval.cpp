// navorin-tools expr-eval: evaluates style expressions given as JSON lines
//   {"expression": [...], "feature": {"type": "Point", "properties": {...}}, "zoom": 12, "property": "text-field"}
// and prints one JSON line per input: {"value": ...} or {"error": "..."}. With "property", the
// expression is read as that layout or paint property (its type, coercions and default).
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "maplibre/maplibre.h"
#include "tool.h"

namespace {

using namespace navorin::maplibre;
using nlohmann::json;

class JsonFeature : public FeatureView {
 public:
  explicit JsonFeature(const json& j) {
    if (j.contains("properties") && j["properties"].is_object())
      for (auto it = j["properties"].begin(); it != j["properties"].end(); ++it)
        props_.emplace(it.key(), json_to_value(it.value()));
    if (j.contains("type") && j["type"].is_string()) type_ = j["type"].get<std::string>();
  }
  const Value* property(std::string_view key) const override {
    auto it = props_.find(std::string(key));
    return it == props_.end() ? nullptr : &it->second;
  }
  const char* geometry_type() const override { return type_.c_str(); }

 private:
  std::map<std::string, Value> props_;
  std::string type_ = "Point";
};

json eval_line(const json& in) {
  JsonFeature feature(in.value("feature", json::object()));
  EvalContext ctx{in.value("zoom", 0.0), &feature};
  if (in.value("property", "") == "filter") {
    auto f = Filter::parse(in["expression"]);
    if (!f) return {{"error", f.message()}};
    return {{"value", (*f)(ctx)}};
  }
  if (in.contains("property")) {
    const PropertyInfo* info = find_property(in["property"].get<std::string>());
    if (!info) return {{"error", "unknown property"}};
    auto p = PropertyValue::parse(*info, in["expression"], in["property"].get<std::string>());
    if (!p) return {{"error", p.message()}};
    return {{"value", value_to_json(p->evaluate(ctx))}};
  }
  auto e = parse_expression(in["expression"], "", std::nullopt);
  if (!e) return {{"error", e.message()}};
  auto v = (*e)->evaluate(ctx);
  if (!v) return {{"error", v.message()}};
  return {{"value", value_to_json(*v)}};
}

int run_expr_eval(std::vector<std::string>) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    json out;
    try {
      out = eval_line(json::parse(line));
    } catch (const std::exception& e) {
      out = {{"error", std::string("bad input line: ") + e.what()}};
    }
    // Errors quote the input: bytes that are not UTF-8 become U+FFFD rather than end the tool.
    std::cout << out.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
  }
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(expr_eval, "expr-eval", "evaluate style expressions read as JSON lines", run_expr_eval)
