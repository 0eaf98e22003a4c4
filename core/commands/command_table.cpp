// The one table of the 96 commands, and the decoding and writing that it drives.
//
// Each entry names the command's tag, its variant name and its members in member order; each
// member names its JSON name, the struct field that holds it (whose C++ type is the member
// type) and its rule for absence. Decoding, the canonical writer, the tag lookup and the list
// of tags in the unknown-tag refusal all read this table.
#include <array>
#include <charconv>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/buffered.h"
#include "commands/commands.h"

namespace navorin {

namespace {

// When a member is left out, decode_object() fills in all but kRequired, while decode_array() does
// so only for the last two kinds. For connection_add, whose host is kOptional, an array must hold
// null or a host in first place, while an object may leave host out.
enum class Absence {
  kRequired,         // must be given
  kOptional,         // object form: may be left out, null allowed; array form: must be given
  kDefault,          // may be left out (at the end of the array form), takes its default
  kOptionalDefault,  // optional with default none: may be left out in both forms
};

// Ties a JSON name to a field through a pointer to member. T is the field's own type, so it picks
// the decode(), refuse_nul() and write() overloads at compile time, and a changed field type
// changes the accepted JSON with it.
template <class S, class T>
struct Member {
  using Struct = S;
  using Type = T;
  std::string_view name;
  T S::*field;
  Absence absence;
  const char* text_default;  // for a text with a default other than ""
  bool is_path = false;      // becomes a file or folder name: a NUL in it is refused


  // decode_array() asks this. kOptional is not among them, because its place in the array form
  // must be filled, if only with null.
  bool has_default() const { return absence == Absence::kDefault || absence == Absence::kOptionalDefault; }
};

template <class S, class T>
constexpr Member<S, T> req(std::string_view name, T S::*field) {
  return {name, field, Absence::kRequired, nullptr};
}
// The parameter type demands an optional field, so opt() on a plain field does not compile; a
// member that may be null needs a state for none.
template <class S, class T>
constexpr Member<S, std::optional<T>> opt(std::string_view name, std::optional<T> S::*field) {
  return {name, field, Absence::kOptional, nullptr};
}
// text_default is read for std::string fields alone; a field of another type falls back to T{},
// such as an empty list or zero. The pointer is stored as it is, so pass a literal.
template <class S, class T>
constexpr Member<S, T> def(std::string_view name, T S::*field, const char* text_default = nullptr) {
  return {name, field, Absence::kDefault, text_default};
}
// Differs from opt() in the array form: a trailing member built this way may be missing, as "at"
// in wind_at, where opt() would demand at least null.
template <class S, class T>
constexpr Member<S, std::optional<T>> opt_def(std::string_view name, std::optional<T> S::*field) {
  return {name, field, Absence::kOptionalDefault, nullptr};
}

// A member whose text names a file or folder. C file names end at the first NUL, so such a
// text would open another file than the one it spells: it is refused, never cut short.
template <class M>
constexpr M path(M m) {
  // The member is taken and returned by value, so path() wraps any builder. decode_member() reads
  // the mark after decoding, and it works for a text, an optional text or a list of texts; for
  // other field types refuse_nul() accepts the value.
  m.is_path = true;
  return m;
}

// The order of members is part of the format: the array form reads them by position, both writers
// put them out in this order, and a refusal for a missing member names the first one here.
template <class S, class... M>
struct Entry {
  using Struct = S;
  std::string_view tag;
  std::string_view variant;
  std::tuple<M...> members;
};

template <class S, class... M>
constexpr Entry<S, M...> E(std::string_view tag, std::string_view variant, M... members) {
  // Catches a line copied from another command with a member pointer left behind. A command
  // without members passes, since an empty && fold is true.
  static_assert((std::is_same_v<typename M::Struct, S> && ...), "a member of another command");
  return {tag, variant, std::tuple<M...>{members...}};
}

using namespace cmd;

// clang-format off
constexpr auto kTable = std::make_tuple(
  E<ConnectTcp>("connect_tcp", "ConnectTcp", req("host", &ConnectTcp::host), req("port", &ConnectTcp::port)),
  E<Disconnect>("disconnect", "Disconnect"),
  E<NetworkLook>("network_look", "NetworkLook"),
  E<NetworkLookStop>("network_look_stop", "NetworkLookStop"),
  E<ConnectionsFind>("connections_find", "ConnectionsFind"),
  E<ConnectionsFindStop>("connections_find_stop", "ConnectionsFindStop"),
  E<BoatWifiTrust>("boat_wifi_trust", "BoatWifiTrust"),
  E<ConnectionAdd>("connection_add", "ConnectionAdd", opt("host", &ConnectionAdd::host),
                   req("port", &ConnectionAdd::port), def("name", &ConnectionAdd::name),
                   opt_def("kind", &ConnectionAdd::kind)),
  E<ConnectionSet>("connection_set", "ConnectionSet", req("id", &ConnectionSet::id), opt("on", &ConnectionSet::on),
                   opt("host", &ConnectionSet::host), opt("port", &ConnectionSet::port),
                   opt("name", &ConnectionSet::name)),
  E<ConnectionMove>("connection_move", "ConnectionMove", req("id", &ConnectionMove::id), req("by", &ConnectionMove::by)),
  E<ConnectionRemove>("connection_remove", "ConnectionRemove", req("id", &ConnectionRemove::id)),
  E<ConnectionAskAgain>("connection_ask_again", "ConnectionAskAgain", req("id", &ConnectionAskAgain::id)),
  E<ConnectionTrustServer>("connection_trust_server", "ConnectionTrustServer", req("id", &ConnectionTrustServer::id),
                                  opt("fingerprint", &ConnectionTrustServer::fingerprint)),
  E<AheadAck>("ahead_ack", "AheadAck"),
  E<AlarmsSilence>("alarms_silence", "AlarmsSilence"),
  E<AnchorDrop>("anchor_drop", "AnchorDrop", opt_def("lat", &AnchorDrop::lat), opt_def("lon", &AnchorDrop::lon)),
  E<AnchorRaise>("anchor_raise", "AnchorRaise"),
  E<AnchorMove>("anchor_move", "AnchorMove", req("lat", &AnchorMove::lat), req("lon", &AnchorMove::lon)),
  E<ChartsOpen>("charts_open", "ChartsOpen", path(req("dir", &ChartsOpen::dir))),
  E<ChartsAreaAround>("charts_area_around", "ChartsAreaAround", req("lat", &ChartsAreaAround::lat),
                      req("lon", &ChartsAreaAround::lon), opt("size_nm", &ChartsAreaAround::size_nm)),
  E<ChartsSetArea>("charts_set_area", "ChartsSetArea", req("west", &ChartsSetArea::west),
                   req("south", &ChartsSetArea::south), req("east", &ChartsSetArea::east),
                   req("north", &ChartsSetArea::north)),
  E<ChartsRefresh>("charts_refresh", "ChartsRefresh"),
  E<ChartsGet>("charts_get", "ChartsGet"),
  E<ChartsUpdateAll>("charts_update_all", "ChartsUpdateAll"),
  E<ChartsRemove>("charts_remove", "ChartsRemove", path(req("name", &ChartsRemove::name))),
  E<ChartsRemoveArea>("charts_remove_area", "ChartsRemoveArea"),
  E<ChartsRemoveTitled>("charts_remove_titled", "ChartsRemoveTitled", req("title", &ChartsRemoveTitled::title)),
  E<ChartsCancel>("charts_cancel", "ChartsCancel"),
  E<ChartsMapView>("charts_map_view", "ChartsMapView", req("lat", &ChartsMapView::lat),
                   req("lon", &ChartsMapView::lon), req("zoom", &ChartsMapView::zoom)),
  E<ChartsOfferDismiss>("charts_offer_dismiss", "ChartsOfferDismiss"),
  E<SettingsOpen>("settings_open", "SettingsOpen", path(req("path", &SettingsOpen::path))),
  E<SettingsSet>("settings_set", "SettingsSet", req("key", &SettingsSet::key), req("value", &SettingsSet::value)),
  E<SettingsReset>("settings_reset", "SettingsReset", req("key", &SettingsReset::key)),
  E<Diagnostics>("diagnostics", "Diagnostics", req("on", &Diagnostics::on)),
  E<SaveReport>("save_report", "SaveReport", req("text", &SaveReport::text)),
  E<RouteAdd>("route_add", "RouteAdd", req("lat", &RouteAdd::lat), req("lon", &RouteAdd::lon)),
  E<RouteInsert>("route_insert", "RouteInsert", req("index", &RouteInsert::index), req("lat", &RouteInsert::lat),
                 req("lon", &RouteInsert::lon)),
  E<RouteMove>("route_move", "RouteMove", req("index", &RouteMove::index), req("lat", &RouteMove::lat),
               req("lon", &RouteMove::lon)),
  E<RouteDelete>("route_delete", "RouteDelete", req("index", &RouteDelete::index)),
  E<RouteClear>("route_clear", "RouteClear"),
  E<RouteLeave>("route_leave", "RouteLeave", req("unix", &RouteLeave::unix)),
  E<RouteFollow>("route_follow", "RouteFollow", req("on", &RouteFollow::on)),
  E<RouteSave>("route_save", "RouteSave", req("utc_offset_min", &RouteSave::utc_offset_min),
               opt_def("name", &RouteSave::name)),
  E<RouteSuggestName>("route_suggest_name", "RouteSuggestName",
                      req("utc_offset_min", &RouteSuggestName::utc_offset_min)),
  E<RouteOpen>("route_open", "RouteOpen", path(req("id", &RouteOpen::id))),
  E<RouteSavedRename>("route_saved_rename", "RouteSavedRename", path(req("id", &RouteSavedRename::id)),
                      req("name", &RouteSavedRename::name)),
  E<RouteSavedDelete>("route_saved_delete", "RouteSavedDelete", path(req("id", &RouteSavedDelete::id))),
  E<TrackStart>("track_start", "TrackStart"),
  E<TrackStop>("track_stop", "TrackStop", req("utc_offset_min", &TrackStop::utc_offset_min)),
  E<TrackShow>("track_show", "TrackShow", path(req("id", &TrackShow::id)), req("on", &TrackShow::on)),
  E<TrackRename>("track_rename", "TrackRename", path(req("id", &TrackRename::id)), req("name", &TrackRename::name)),
  E<TrackDelete>("track_delete", "TrackDelete", path(req("id", &TrackDelete::id))),
  E<ImportRead>("import_read", "ImportRead", path(req("path", &ImportRead::path))),
  E<ImportAdd>("import_add", "ImportAdd", def("routes", &ImportAdd::routes), def("tracks", &ImportAdd::tracks),
               def("markers", &ImportAdd::markers), req("utc_offset_min", &ImportAdd::utc_offset_min)),
  E<ImportClose>("import_close", "ImportClose"),
  E<Export>("export", "Export", path(req("path", &Export::path)), path(def("routes", &Export::routes)),
            path(def("tracks", &Export::tracks)), def("markers", &Export::markers),
            def("dashboards", &Export::dashboards)),
  E<TimerSet>("timer_set", "TimerSet", req("seconds", &TimerSet::seconds)),
  E<TimerStart>("timer_start", "TimerStart"),
  E<TimerPause>("timer_pause", "TimerPause"),
  E<TimerReset>("timer_reset", "TimerReset"),
  E<ValueRangeReset>("value_range_reset", "ValueRangeReset", req("path", &ValueRangeReset::path)),
  E<PictureAdd>("picture_add", "PictureAdd", path(req("path", &PictureAdd::path)), def("request", &PictureAdd::request)),
  E<PlacesWatch>("places_watch", "PlacesWatch", req("on", &PlacesWatch::on), path(opt_def("home", &PlacesWatch::home)),
                 path(opt_def("folder", &PlacesWatch::folder))),
  E<PlaceOpen>("place_open", "PlaceOpen", path(req("id", &PlaceOpen::id))),
  E<PlaceFolder>("place_folder", "PlaceFolder", path(req("into", &PlaceFolder::into))),
  E<PlaceExport>("place_export", "PlaceExport", path(req("name", &PlaceExport::name)), path(def("routes", &PlaceExport::routes)),
                 path(def("tracks", &PlaceExport::tracks)), def("markers", &PlaceExport::markers),
                 def("dashboards", &PlaceExport::dashboards)),
  E<MarkerAtBoat>("marker_at_boat", "MarkerAtBoat"),
  E<MarkerAdd>("marker_add", "MarkerAdd", req("lat", &MarkerAdd::lat), req("lon", &MarkerAdd::lon),
               req("icon", &MarkerAdd::icon), def("name", &MarkerAdd::name)),
  E<MarkerDelete>("marker_delete", "MarkerDelete", req("index", &MarkerDelete::index), opt_def("id", &MarkerDelete::id)),
  E<MarkerShow>("marker_show", "MarkerShow", req("index", &MarkerShow::index), req("shown", &MarkerShow::shown),
                opt_def("id", &MarkerShow::id)),
  E<MarkerRename>("marker_rename", "MarkerRename", req("index", &MarkerRename::index), req("name", &MarkerRename::name),
                  opt_def("id", &MarkerRename::id)),
  E<ExplainAt>("explain_at", "ExplainAt", req("lat", &ExplainAt::lat), req("lon", &ExplainAt::lon),
               req("zoom", &ExplainAt::zoom), req("radius_m", &ExplainAt::radius_m),
               opt("station", &ExplainAt::station), opt("station_m", &ExplainAt::station_m),
               opt("from", &ExplainAt::from), opt("to", &ExplainAt::to)),
  E<TideAt>("tide_at", "TideAt", req("lat", &TideAt::lat), req("lon", &TideAt::lon), opt("station", &TideAt::station),
            opt("station_m", &TideAt::station_m), req("from", &TideAt::from), req("to", &TideAt::to)),
  E<TideClear>("tide_clear", "TideClear"),
  E<CurrentAt>("current_at", "CurrentAt", req("lat", &CurrentAt::lat), req("lon", &CurrentAt::lon),
               req("reach_m", &CurrentAt::reach_m), req("from", &CurrentAt::from), req("to", &CurrentAt::to)),
  E<CurrentClear>("current_clear", "CurrentClear"),
  E<CurrentView>("current_view", "CurrentView", req("view", &CurrentView::view), req("lat", &CurrentView::lat),
                 req("lon", &CurrentView::lon), req("reach_m", &CurrentView::reach_m),
                 req("from", &CurrentView::from), req("to", &CurrentView::to)),
  E<CurrentsMap>("currents_map", "CurrentsMap", def("view", &CurrentsMap::view, "home"),
                 req("west", &CurrentsMap::west), req("south", &CurrentsMap::south),
                 req("east", &CurrentsMap::east), req("north", &CurrentsMap::north)),
  E<CurrentsMapClear>("currents_map_clear", "CurrentsMapClear", def("view", &CurrentsMapClear::view, "home")),
  E<WeatherDownload>("weather_download", "WeatherDownload", req("west", &WeatherDownload::west),
                     req("south", &WeatherDownload::south), req("east", &WeatherDownload::east),
                     req("north", &WeatherDownload::north)),
  E<WeatherCancel>("weather_cancel", "WeatherCancel"),
  E<WeatherMap>("weather_map", "WeatherMap", def("view", &WeatherMap::view, "home"), req("west", &WeatherMap::west),
                req("south", &WeatherMap::south), req("east", &WeatherMap::east), req("north", &WeatherMap::north),
                req("zoom", &WeatherMap::zoom)),
  E<WeatherMapClear>("weather_map_clear", "WeatherMapClear", def("view", &WeatherMapClear::view, "home")),
  E<WindAt>("wind_at", "WindAt", req("lat", &WindAt::lat), req("lon", &WindAt::lon), opt_def("at", &WindAt::at)),
  E<WindAlong>("wind_along", "WindAlong", req("lat", &WindAlong::lat), req("lon", &WindAlong::lon)),
  E<WindClear>("wind_clear", "WindClear"),
  E<ClockShift>("clock_shift", "ClockShift", req("seconds", &ClockShift::seconds)),
  E<TideChart>("tide_chart", "TideChart", def("view", &TideChart::view, "home"), req("lat", &TideChart::lat),
               req("lon", &TideChart::lon), opt("station", &TideChart::station), def("detail", &TideChart::detail),
               opt("before_h", &TideChart::before_h), opt("after_h", &TideChart::after_h)),
  E<TideChartClear>("tide_chart_clear", "TideChartClear", def("view", &TideChartClear::view, "home")),
  E<ViewClose>("view_close", "ViewClose", req("view", &ViewClose::view)),
  E<TimeZoneSet>("time_zone_set", "TimeZoneSet", req("zone", &TimeZoneSet::zone)),
  E<WifiWatch>("wifi_watch", "WifiWatch", req("on", &WifiWatch::on)),
  E<WifiScan>("wifi_scan", "WifiScan"),
  E<WifiConnect>("wifi_connect", "WifiConnect", req("ssid", &WifiConnect::ssid), opt("password", &WifiConnect::password)),
  E<WifiForget>("wifi_forget", "WifiForget", req("ssid", &WifiForget::ssid)),
  E<WifiEnable>("wifi_enable", "WifiEnable", req("on", &WifiEnable::on)));
// clang-format on

using Table = std::remove_const_t<decltype(kTable)>;
// One index serves for a command's alternative in CommandVariant, its row here and its slot in the
// arrays below, so the checks on size and order hold all of them together.
static_assert(std::tuple_size_v<Table> == kCommandCount);

template <std::size_t... I>
constexpr bool table_in_variant_order(std::index_sequence<I...>) {
  return (std::is_same_v<typename std::tuple_element_t<I, Table>::Struct,
                         std::variant_alternative_t<I, CommandVariant>> &&
          ...);
}
static_assert(table_in_variant_order(std::make_index_sequence<kCommandCount>{}),
              "the table must list the commands in variant order");

template <std::size_t... I>
constexpr std::array<std::string_view, kCommandCount> tags_of(std::index_sequence<I...>) {
  return {std::get<I>(kTable).tag...};
}
template <std::size_t... I>
constexpr std::array<std::string_view, kCommandCount> variants_of(std::index_sequence<I...>) {
  return {std::get<I>(kTable).variant...};
}
// A tuple cannot be indexed with a run-time number, so the texts are copied at compile time into
// plain arrays that the lookups can index.
constexpr auto kTags = tags_of(std::make_index_sequence<kCommandCount>{});
constexpr auto kVariants = variants_of(std::make_index_sequence<kCommandCount>{});

// ---- Member types: how a kept value becomes a member, and the word its refusals use.

template <class T>
struct TypeWord;
// The general template has no definition, so an integer member of a type not listed here fails to
// compile until its word is added.
template <> struct TypeWord<std::uint16_t> { static constexpr const char* word = "u16"; };
template <> struct TypeWord<std::uint64_t> { static constexpr const char* word = "usize"; };
template <> struct TypeWord<std::int32_t> { static constexpr const char* word = "i32"; };

// Gives false so that a decoder can fill err and refuse in one return statement. A null for a
// std::uint16_t member reads "invalid type: null, expected u16".
bool invalid_type(const BufferedValue& v, const char* word, std::string& err) {
  err = "invalid type: " + describe_value(v) + ", expected " + word;
  return false;
}

// For an integer that does not fit the member's type: 70000 for a std::uint16_t is refused by its
// number and the word u16.
template <class T>
bool invalid_value(T n, const char* word, std::string& err) {
  err = "invalid value: integer `" + std::to_string(n) + "`, expected " + word;
  return false;
}

// Takes whole numbers too, so 5 and 5.0 both decode. An integer beyond 2 to the 53rd may be
// rounded to a double near it.
bool decode(BufferedValue& v, double& out, std::string& err) {
  switch (v.kind()) {
    case BufferedValue::kUnsigned: out = static_cast<double>(std::get<std::uint64_t>(v.data)); return true;
    case BufferedValue::kNegative: out = static_cast<double>(std::get<std::int64_t>(v.data)); return true;
    case BufferedValue::kFloat: out = std::get<double>(v.data); return true;
    default: return invalid_type(v, "f64", err);
  }
}

// The constraint leaves bool to its own overload, so true is no integer here. A Float is refused
// as the wrong type even when it is whole: 5.0 does not pass for 5.
template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
bool decode(BufferedValue& v, T& out, std::string& err) {
  const char* word = TypeWord<T>::word;
  if (v.kind() == BufferedValue::kUnsigned) {
    auto n = std::get<std::uint64_t>(v.data);
    // The limit is widened to 64 bits and compared before the cast, which would otherwise wrap:
    // 65537 cast to std::uint16_t is 1.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return invalid_value(n, word, err);
    out = static_cast<T>(n);
    return true;
  }
  if (v.kind() == BufferedValue::kNegative) {
    auto n = std::get<std::int64_t>(v.data);
    // An unsigned target skips the range test, so -5 is refused as an invalid value, not as a
    // wrong type. For std::int32_t, -2147483648 passes and -2147483649 drops to the refusal below.
    if constexpr (std::is_signed_v<T>) {
      if (n >= static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
        out = static_cast<T>(n);
        return true;
      }
    }
    return invalid_value(n, word, err);
  }
  return invalid_type(v, word, err);
}

bool decode(BufferedValue& v, bool& out, std::string& err) {
  if (v.kind() != BufferedValue::kBool) return invalid_type(v, "a boolean", err);
  out = std::get<bool>(v.data);
  return true;
}

bool decode(BufferedValue& v, std::string& out, std::string& err) {
  if (v.kind() != BufferedValue::kString) return invalid_type(v, "a string", err);
  // The text is moved out of the kept value, so a value can be decoded once. decode_object() keeps
  // to this by refusing a repeated member before decoding it.
  out = std::move(std::get<std::string>(v.data));
  return true;
}

// Converts a kept value of any shape, recursing through arrays and objects and moving the strings
// and names out of it. Unsigned, negative and floating numbers stay apart, so write() can later
// put out 5 as 5 and 5.0 as 5.0.
JsonValue to_json_value(BufferedValue& v) {
  switch (v.kind()) {
    case BufferedValue::kNull: return nullptr;
    case BufferedValue::kBool: return std::get<bool>(v.data);
    case BufferedValue::kUnsigned: return std::get<std::uint64_t>(v.data);
    case BufferedValue::kNegative: return std::get<std::int64_t>(v.data);
    case BufferedValue::kFloat: return std::get<double>(v.data);
    case BufferedValue::kString: return std::move(std::get<std::string>(v.data));
    case BufferedValue::kArray: {
      auto& items = std::get<BufferedArray>(v.data);
      JsonValue out = JsonValue::array();
      auto& array = out.get_ref<JsonValue::array_t&>();
      array.reserve(items.size());
      for (auto& item : items) array.push_back(to_json_value(item));
      return out;
    }
    case BufferedValue::kObject: {
      // Sorted by name; of a name given twice the last value stays.
      JsonValue out = JsonValue::object();
      auto& object = out.get_ref<JsonValue::object_t&>();
      // {"a":1,"a":2} becomes a with 2, whereas a command's own member given twice is refused in
      // decode_object().
      for (auto& m : std::get<BufferedObject>(v.data)) object.insert_or_assign(std::move(m.name), to_json_value(m.value));
      return out;
    }
  }
  return nullptr;
}

// Accepts any JSON, null included, so it leaves err unused.
bool decode(BufferedValue& v, JsonValue& out, std::string&) {
  out = to_json_value(v);
  return true;
}

// Null means none. Otherwise a fresh T is put in place and decoded into, so a refusal can leave an
// unfinished value in out; decode_entry() then drops the whole struct.
template <class T>
bool decode(BufferedValue& v, std::optional<T>& out, std::string& err) {
  if (v.kind() == BufferedValue::kNull) {
    out.reset();
    return true;
  }
  return decode(v, out.emplace(), err);
}

template <class T>
bool decode(BufferedValue& v, std::vector<T>& out, std::string& err) {
  // Null does not count as an empty list and is refused here.
  if (v.kind() != BufferedValue::kArray) return invalid_type(v, "a sequence", err);
  auto& items = std::get<BufferedArray>(v.data);
  out.clear();
  out.reserve(items.size());
  for (auto& item : items) {
    // Elements are decoded in place, and the first bad one refuses the whole list; err does not
    // tell its position.
    out.emplace_back();
    if (!decode(item, out.back(), err)) return false;
  }
  return true;
}

// A std::string may hold a NUL in its middle, and find() searches the full length. The refusal
// leaves the text itself out.
bool refuse_nul(const std::string& text, std::string& err) {
  if (text.find('\0') == std::string::npos) return true;
  err = "invalid value: a string with a NUL character, expected a path";
  return false;
}
bool refuse_nul(const std::optional<std::string>& text, std::string& err) { return !text || refuse_nul(*text, err); }
bool refuse_nul(const std::vector<std::string>& texts, std::string& err) {
  for (const auto& t : texts)
    if (!refuse_nul(t, err)) return false;
  return true;
}
// The fallback for the other field types. decode_member() compiles a call for every member,
// whether marked as a path or not, because is_path is an ordinary value, so there must be an
// overload for each type.
template <class T>
bool refuse_nul(const T&, std::string&) {
  return true;
}

// Decodes one member into its field, then applies the member's own rule.
template <class S, class T>
bool decode_member(const Member<S, T>& m, BufferedValue& v, S& out, std::string& err) {
  // The order matters: the NUL test reads the field, which holds the new value only after
  // decode().
  if (!decode(v, out.*m.field, err)) return false;
  return !m.is_path || refuse_nul(out.*m.field, err);
}

// if constexpr is needed because a text default can be assigned to a std::string but not to every
// other field type. The view of tide_chart becomes "home", a text without a default of its own
// becomes empty, and an optional becomes none.
template <class S, class T>
void settle_default(const Member<S, T>& m, S& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    out.*m.field = m.text_default ? m.text_default : "";
  } else {
    out.*m.field = T{};
  }
}

std::string elements_text(std::size_t k) {
  return std::to_string(k) + (k == 1 ? " element" : " elements");
}

// ---- The second pass, driven by one entry of the table.

template <class S, class... M>
bool decode_object(const Entry<S, M...>& entry, BufferedObject& kept, S& out, std::string& err) {
  // Goes through the given members in text order and then through the declared ones, so a wrong or
  // repeated member is reported ahead of a missing one. With port given twice and no host,
  // connect_tcp complains of the duplicate port, not of the missing host.
  constexpr std::size_t K = sizeof...(M);
  if constexpr (K == 0) {
    return true;  // a command without members ignores every other member
  } else {
    // One flag per declared member, all false at first; it shows up repeats and, after the loop,
    // what is missing.
    std::array<bool, K> seen{};
    for (auto& member : kept) {
      const std::string& name = member.name;
      BufferedValue& value = member.value;
      bool ok = true;
      // Gives true when member J has this name: the first one given is decoded, a second one
      // is refused before its value is looked at. Names of no member are skipped.
      auto take = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        const auto& m = std::get<J>(entry.members);
        // False lets the || fold below try the next member; true ends it, also after a refusal,
        // which travels in ok instead.
        if (name != m.name) return false;
        if (seen[J]) {
          err = "duplicate field `" + name + "`";
          ok = false;
        } else {
          seen[J] = true;
          ok = decode_member(m, value, out, err);
        }
        return true;
      };
      [&]<std::size_t... J>(std::index_sequence<J...>) {
        (void)(take(std::integral_constant<std::size_t, J>{}) || ...);
      }(std::make_index_sequence<K>{});
      if (!ok) return false;
    }
    bool ok = true;
    [&]<std::size_t... J>(std::index_sequence<J...>) {
      (void)(([&] {
               if (seen[J]) return true;
               const auto& m = std::get<J>(entry.members);
               // The && fold stops at the first missing required member in table order, so one
               // name is reported even if several are missing.
               if (m.absence == Absence::kRequired) {
                 err = "missing field `" + std::string(m.name) + "`";
                 return ok = false;
               }
               // kOptional comes here as well: in the object form a left-out optional becomes
               // none.
               settle_default(m, out);
               return true;
             }()) &&
             ...);
    }(std::make_index_sequence<K>{});
    return ok;
  }
}

template <class S, class... M>
bool decode_array(const Entry<S, M...>& entry, BufferedArray& kept, S& out, std::string& err) {
  // Matches elements to members by position. import_add shows where the number in a refusal comes
  // from: given one good element, routes takes it, tracks and markers take their defaults, and
  // utc_offset_min at place 3 fails with "invalid length 3, expected struct variant
  // Command::ImportAdd with 4 elements".
  constexpr std::size_t K = sizeof...(M);
  const std::size_t n = kept.size();
  bool ok = true;
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    (void)(([&] {
             const auto& m = std::get<J>(entry.members);
             if (J < n) return ok = decode_member(m, kept[J], out, err);
             if (m.has_default()) {
               settle_default(m, out);
               return true;
             }
             err = "invalid length " + std::to_string(J) + ", expected struct variant Command::" +
                   std::string(entry.variant) + " with " + elements_text(K);
             return ok = false;
           }()) &&
           ...);
  }(std::make_index_sequence<K>{});
  if (!ok) return false;
  // Surplus elements are looked at last, so a bad member is reported first. A command without
  // members comes straight here: one element for disconnect gives "invalid length 1, expected 0
  // elements in sequence", although the object form would ignore an extra member.
  if (n > K) {
    err = "invalid length " + std::to_string(n) + ", expected " + elements_text(K) + " in sequence";
    return false;
  }
  return true;
}

template <std::size_t I>
Result<Command> decode_entry(TaggedMembers& kept) {
  const auto& entry = std::get<I>(kTable);
  // Decoding fills this struct field by field. On a refusal the partly filled struct is dropped
  // here and the caller gets the error alone.
  std::variant_alternative_t<I, CommandVariant> out{};
  std::string err;
  bool ok = kept.array_form ? decode_array(entry, kept.elements, out, err)
                            : decode_object(entry, kept.members, out, err);
  if (!ok) return make_error(std::move(err));
  return Command{std::in_place_index<I>, std::move(out)};
}

using DecodeFn = Result<Command> (*)(TaggedMembers&);
// One instantiation of decode_entry per row, all with the same signature, turns a run-time index
// into a compile-time one. The index must stay below kCommandCount, since the array access has no
// check.
template <std::size_t... I>
constexpr std::array<DecodeFn, kCommandCount> decoders_of(std::index_sequence<I...>) {
  return {&decode_entry<I>...};
}
constexpr auto kDecoders = decoders_of(std::make_index_sequence<kCommandCount>{});

// ---- The canonical writer.

void write(std::string& out, double v) { append_float_text(out, v); }
void write(std::string& out, bool v) { out += v ? "true" : "false"; }
void write(std::string& out, const std::string& v) { append_json_string(out, v); }
template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
void write(std::string& out, T v) {
  // The longest 64-bit integers, 18446744073709551615 and -9223372036854775808, take 20
  // characters, so to_chars() cannot run out of room. It writes no ending NUL, hence the length
  // from r.ptr.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
// Follows the stored number type, so whole numbers go through to_chars() and floats through
// append_float_text(), which keeps a fraction or an exponent.
void write(std::string& out, const JsonValue& v) {
  switch (v.type()) {
    case JsonValue::value_t::null: out += "null"; break;
    case JsonValue::value_t::boolean: write(out, v.get<bool>()); break;
    case JsonValue::value_t::number_unsigned: write(out, v.get<std::uint64_t>()); break;
    case JsonValue::value_t::number_integer: write(out, v.get<std::int64_t>()); break;
    case JsonValue::value_t::number_float: write(out, v.get<double>()); break;
    case JsonValue::value_t::string: write(out, v.get_ref<const std::string&>()); break;
    case JsonValue::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : v) {
        if (!first) out.push_back(',');
        first = false;
        write(out, item);
      }
      out.push_back(']');
      break;
    }
    case JsonValue::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, it.key());
        out.push_back(':');
        write(out, it.value());
      }
      out.push_back('}');
      break;
    }
    // A type with no JSON text of its own becomes null, so the output still parses.
    default: out += "null"; break;
  }
}
// None is written as null and not left out, which decode() of an optional reads back as none.
template <class T>
void write(std::string& out, const std::optional<T>& v) {
  if (v) {
    write(out, *v);
  } else {
    out += "null";
  }
}
template <class T>
void write(std::string& out, const std::vector<T>& v) {
  out.push_back('[');
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k) out.push_back(',');
    write(out, v[k]);
  }
  out.push_back(']');
}

// Writes the variant name and then the members in table order, with no white space: disconnect
// gives {"variant":"Disconnect","members":{}}.
template <std::size_t I>
void write_entry(std::string& out, const Command& command) {
  const auto& entry = std::get<I>(kTable);
  const auto& value = std::get<I>(command.as_variant());
  out += "{\"variant\":";
  append_json_string(out, entry.variant);
  out += ",\"members\":{";
  std::apply(
      [&](const auto&... m) {
        // Unused when the command has no members. The comma fold runs from left to right, so the
        // first member alone goes without a comma.
        [[maybe_unused]] bool first = true;
        ((out += first ? "" : ",", first = false, append_json_string(out, m.name), out.push_back(':'),
          write(out, value.*m.field)),
         ...);
      },
      entry.members);
  out += "}}";
}

// Writes the object form of a command text, with the tag under "cmd" and the members beside it.
// The tag comes first, so each member can bring its own comma: tide_clear gives
// {"cmd":"tide_clear"}.
template <std::size_t I>
void write_tagged(std::string& out, const Command& command) {
  const auto& entry = std::get<I>(kTable);
  const auto& value = std::get<I>(command.as_variant());
  out += "{\"cmd\":";
  append_json_string(out, entry.tag);
  std::apply(
      [&](const auto&... m) {
        ((out.push_back(','), append_json_string(out, m.name), out.push_back(':'), write(out, value.*m.field)), ...);
      },
      entry.members);
  out.push_back('}');
}

using WriteFn = void (*)(std::string&, const Command&);
template <std::size_t... I>
constexpr std::array<WriteFn, kCommandCount> writers_of(std::index_sequence<I...>) {
  return {&write_entry<I>...};
}
constexpr auto kWriters = writers_of(std::make_index_sequence<kCommandCount>{});
template <std::size_t... I>
constexpr std::array<WriteFn, kCommandCount> tagged_writers_of(std::index_sequence<I...>) {
  return {&write_tagged<I>...};
}
constexpr auto kTaggedWriters = tagged_writers_of(std::make_index_sequence<kCommandCount>{});

}  // namespace

// The text is joined on the first call and kept, so the returned reference stays good until static
// objects are destroyed at exit; C++ runs this first build once even with several threads.
const std::string& command_tag_list() {
  static const std::string list = [] {
    std::string s;
    for (std::size_t k = 0; k < kCommandCount; ++k) {
      if (k) s += ", ";
      s += '`';
      s += kTags[k];
      s += '`';
    }
    return s;
  }();
  return list;
}

// The match is exact, and case counts. The result is the row number, the same index that picks the
// decoder in kDecoders.
std::optional<std::size_t> find_command_tag(std::string_view tag) {
  // Lengths first: only tags of the same length have their bytes compared.
  for (std::size_t k = 0; k < kCommandCount; ++k) {
    if (kTags[k].size() == tag.size() && kTags[k] == tag) return k;
  }
  return std::nullopt;
}

Result<Command> Command::deserialize(std::string_view text) {
  // Two passes: read_tagged() reads the value and finds the row, then that row's decoder turns the
  // kept members into the struct. The tag is thus known before any member is decoded.
  FirstPass pass = read_tagged(text);
  if (!pass.members) return make_error(std::move(pass.refusal));
  auto decoded = kDecoders[pass.members->variant](*pass.members);
  // What follows the value is reported last: a text with both a bad member and trailing characters
  // is refused for the member.
  if (decoded && !pass.trailing.empty()) return make_error(std::move(pass.trailing));
  return decoded;
}

std::string_view command_tag(const Command& command) { return kTags[command.index()]; }
std::string_view command_variant_name(const Command& command) { return kVariants[command.index()]; }
// An index past the end gives an empty view instead of reading outside the array; the other views
// point at the table's literals and last as long as the program.
std::string_view command_tag_at(std::size_t index) { return index < kCommandCount ? kTags[index] : std::string_view(); }
std::string_view command_variant_name_at(std::size_t index) {
  return index < kCommandCount ? kVariants[index] : std::string_view();
}

// Gives the form with the variant name; command_to_text() gives the one with the tag.
std::string command_to_json(const Command& command) {
  std::string out;
  kWriters[command.index()](out, command);
  return out;
}

std::string command_to_text(const Command& command) {
  std::string out;
  kTaggedWriters[command.index()](out, command);
  return out;
}

}  // namespace navorin
