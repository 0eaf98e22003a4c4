// Layer filters: expressions of boolean type, or the older filter form
// (["==", "kind", "x"], ["in", "$type", "Point"], ...), decided as the reference decides.
#pragma once

#include <memory>

#include "maplibre/expression/expression.h"

namespace navorin::maplibre {

class Filter {
 public:
  Filter() = default;  // accepts every feature
  static Result<Filter> parse(const nlohmann::json& value, const std::string& key = "filter");
  // A failed evaluation rejects the feature.
  bool operator()(const EvalContext& ctx) const;
  bool empty() const { return !expr_; }

 private:
  std::shared_ptr<const Expression> expr_;
};

bool is_expression_filter(const nlohmann::json& filter);

}  // namespace navorin::maplibre
