// Small helpers for writing style expressions without nlohmann's brace ambiguities:
// E("==", E("get", "kind"), "rock") is always an array.
#pragma once

#include <utility>

#include <nlohmann/json.hpp>

namespace navorin::style_detail {

using nlohmann::json;

template <typename... A>
json E(A&&... items) {
  json j = json::array();
  (j.push_back(json(std::forward<A>(items))), ...);
  return j;
}

inline json get(const char* key) { return E("get", key); }
inline json has(const char* key) { return E("has", key); }
inline json geometry_is(const char* type) { return E("==", E("geometry-type"), type); }
inline json kind_is(const char* kind) { return E("==", get("kind"), kind); }

}  // namespace navorin::style_detail
