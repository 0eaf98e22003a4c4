// The core's one writer of JSON values: compact, members in ascending byte order of their
// names, integers plain, other numbers as json_number writes them (non-finite as null).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace navorin {

void append_json_value(std::string& out, const nlohmann::json& v);
std::string json_value_text(const nlohmann::json& v);

}  // namespace navorin
