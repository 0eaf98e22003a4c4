/*
 * Wraps dashboards in an object that names its format and version, and reads such text back.
 * Reading narrows step by step: nesting, parse, format, version, the list, then each item. A
 * problem in the wrapper refuses the whole text with a message, while a bad item is only counted
 * and left out.
 */
#include "settings/dashfile.h"

#include "base/base.h"
#include "settings/registry.h"

namespace navorin::settings {

namespace {
// A JSON integer of at least 1, however large.
bool positive_integer(const Json& v) {
  // Unsigned values are tested first: 18446744073709551615 read as a signed integer would turn
  // negative.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() >= 1;
  return v.is_number_integer() && v.get<std::int64_t>() >= 1;
}
bool is_one(const Json& v) { return json_integer_in(v, 1, 1).has_value(); }
}  // namespace

std::string export_dashboards(const std::vector<Json>& dashboards) {
  Json file = Json::object();
  file["dashboards"] = Json::array();
  for (const auto& d : dashboards) file["dashboards"].push_back(d);
  file["format"] = std::string(kDashboardsFormat);
  file["version"] = 1;
  return pretty_json(file);
}

Result<ImportedDashboards> import_dashboards(std::string_view text) {
  // A deep file would overflow the stack of every walk after the parse (copies, the preview).
  if (json_nested_deeper(text)) return make_error(json_nesting_message());
  auto parsed = parse_json(text);
  if (!parsed) return make_error("it isn't a dashboards file");
  const Json& file = *parsed;
  if (!file.is_object()) return make_error("it isn't a Tidelark dashboards file");
  auto format = file.find("format");
  auto version = file.find("version");
  if (format == file.end() || !format->is_string() || format->get_ref<const std::string&>() != kDashboardsFormat ||
      version == file.end() || !positive_integer(*version))
    return make_error("it isn't a Tidelark dashboards file");
  // Tested after the format and before the list, so a version 2 file gets this message even
  // without a list.
  if (!is_one(*version)) return make_error("it was made by a newer version of the app");
  auto list = file.find("dashboards");
  if (list == file.end() || !list->is_array()) return make_error("it has no dashboards");
  ImportedDashboards out;
  for (const auto& item : *list) {
    // validate_dashboard gives a value when it objects. Items past the limit count as skipped too:
    // 25 good ones give 20 and 5.
    if (out.dashboards.size() >= kMaxImportedDashboards || validate_dashboard(item)) {
      ++out.skipped;
      continue;
    }
    out.dashboards.push_back(item);
  }
  return out;
}

}  // namespace navorin::settings
