// Layer properties: their types and defaults, and values that are constants or expressions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maplibre/expression/expression.h"

namespace navorin::maplibre {

struct PropertyInfo {
  const char* name;
  Type type;
  const char* default_json;  // JSON text of the default; empty for none
  std::vector<const char*> enum_values;
};
// The info of a layout or paint property, or null when this renderer does not know it.
const PropertyInfo* find_property(std::string_view name);
Value property_default(const PropertyInfo& info);

// One property of one layer. A failed evaluation yields the default, as in the reference.
class PropertyValue {
 public:
  PropertyValue() = default;
  static Result<PropertyValue> parse(const PropertyInfo& info, const nlohmann::json& value, const std::string& key);
  Value evaluate(const EvalContext& ctx) const;
  bool is_constant() const { return !expr_ || expr_->is_constant(); }
  bool depends_on_feature() const { return expr_ && (expr_->deps() & Expression::kFeature); }
  const PropertyInfo* info() const { return info_; }

 private:
  const PropertyInfo* info_ = nullptr;
  std::shared_ptr<const Expression> expr_;
  Value constant_;
  Value default_;
};

}  // namespace navorin::maplibre
