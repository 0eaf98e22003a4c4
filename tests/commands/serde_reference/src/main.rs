// The reference decoder for the command protocol tests: the same command set declared for
// serde and serde_json, whose refusal texts the command decoder reproduces. It reads command
// texts, one per line, and prints for each the decoded command as a tagged object, or
// "refused: " and the refusal text. The commands are declared by hand from the protocol's own
// list (tags in variant order, members in member order, their types and defaults), never made
// from the core's command table, so that a wrong entry there shows as a difference.
use serde::{Deserialize, Serialize};
use std::io::{BufRead, Write};

fn home() -> String {
    "home".to_string()
}

#[derive(Deserialize, Serialize)]
#[serde(tag = "cmd")]
enum Command {
    #[serde(rename = "connect_tcp")]
    ConnectTcp {
        host: String,
        port: u16,
    },
    #[serde(rename = "disconnect")]
    Disconnect,
    #[serde(rename = "network_look")]
    NetworkLook,
    #[serde(rename = "network_look_stop")]
    NetworkLookStop,
    #[serde(rename = "connections_find")]
    ConnectionsFind,
    #[serde(rename = "connections_find_stop")]
    ConnectionsFindStop,
    #[serde(rename = "boat_wifi_trust")]
    BoatWifiTrust,
    #[serde(rename = "connection_add")]
    ConnectionAdd {
        host: Option<String>,
        port: u16,
        #[serde(default)] name: String,
        #[serde(default)] kind: Option<String>,
    },
    #[serde(rename = "connection_set")]
    ConnectionSet {
        id: String,
        on: Option<bool>,
        host: Option<String>,
        port: Option<u16>,
        name: Option<String>,
    },
    #[serde(rename = "connection_move")]
    ConnectionMove {
        id: String,
        by: i32,
    },
    #[serde(rename = "connection_remove")]
    ConnectionRemove {
        id: String,
    },
    #[serde(rename = "connection_ask_again")]
    ConnectionAskAgain {
        id: String,
    },
    #[serde(rename = "connection_trust_server")]
    ConnectionTrustServer {
        id: String,
        fingerprint: Option<String>,
    },
    #[serde(rename = "ahead_ack")]
    AheadAck,
    #[serde(rename = "alarms_silence")]
    AlarmsSilence,
    #[serde(rename = "anchor_drop")]
    AnchorDrop {
        #[serde(default)] lat: Option<f64>,
        #[serde(default)] lon: Option<f64>,
    },
    #[serde(rename = "anchor_raise")]
    AnchorRaise,
    #[serde(rename = "anchor_move")]
    AnchorMove {
        lat: f64,
        lon: f64,
    },
    #[serde(rename = "charts_open")]
    ChartsOpen {
        dir: String,
    },
    #[serde(rename = "charts_area_around")]
    ChartsAreaAround {
        lat: f64,
        lon: f64,
        size_nm: Option<f64>,
    },
    #[serde(rename = "charts_set_area")]
    ChartsSetArea {
        west: f64,
        south: f64,
        east: f64,
        north: f64,
    },
    #[serde(rename = "charts_refresh")]
    ChartsRefresh,
    #[serde(rename = "charts_get")]
    ChartsGet,
    #[serde(rename = "charts_update_all")]
    ChartsUpdateAll,
    #[serde(rename = "charts_remove")]
    ChartsRemove {
        name: String,
    },
    #[serde(rename = "charts_remove_area")]
    ChartsRemoveArea,
    #[serde(rename = "charts_remove_titled")]
    ChartsRemoveTitled {
        title: String,
    },
    #[serde(rename = "charts_cancel")]
    ChartsCancel,
    #[serde(rename = "charts_map_view")]
    ChartsMapView {
        lat: f64,
        lon: f64,
        zoom: f64,
    },
    #[serde(rename = "charts_offer_dismiss")]
    ChartsOfferDismiss,
    #[serde(rename = "settings_open")]
    SettingsOpen {
        path: String,
    },
    #[serde(rename = "settings_set")]
    SettingsSet {
        key: String,
        value: serde_json::Value,
    },
    #[serde(rename = "settings_reset")]
    SettingsReset {
        key: String,
    },
    #[serde(rename = "diagnostics")]
    Diagnostics {
        on: bool,
    },
    #[serde(rename = "save_report")]
    SaveReport {
        text: String,
    },
    #[serde(rename = "route_add")]
    RouteAdd {
        lat: f64,
        lon: f64,
    },
    #[serde(rename = "route_insert")]
    RouteInsert {
        index: usize,
        lat: f64,
        lon: f64,
    },
    #[serde(rename = "route_move")]
    RouteMove {
        index: usize,
        lat: f64,
        lon: f64,
    },
    #[serde(rename = "route_delete")]
    RouteDelete {
        index: usize,
    },
    #[serde(rename = "route_clear")]
    RouteClear,
    #[serde(rename = "route_leave")]
    RouteLeave {
        unix: f64,
    },
    #[serde(rename = "route_follow")]
    RouteFollow {
        on: bool,
    },
    #[serde(rename = "route_save")]
    RouteSave {
        utc_offset_min: i32,
        #[serde(default)] name: Option<String>,
    },
    #[serde(rename = "route_suggest_name")]
    RouteSuggestName {
        utc_offset_min: i32,
    },
    #[serde(rename = "route_open")]
    RouteOpen {
        id: String,
    },
    #[serde(rename = "route_saved_rename")]
    RouteSavedRename {
        id: String,
        name: String,
    },
    #[serde(rename = "route_saved_delete")]
    RouteSavedDelete {
        id: String,
    },
    #[serde(rename = "track_start")]
    TrackStart,
    #[serde(rename = "track_stop")]
    TrackStop {
        utc_offset_min: i32,
    },
    #[serde(rename = "track_show")]
    TrackShow {
        id: String,
        on: bool,
    },
    #[serde(rename = "track_rename")]
    TrackRename {
        id: String,
        name: String,
    },
    #[serde(rename = "track_delete")]
    TrackDelete {
        id: String,
    },
    #[serde(rename = "import_read")]
    ImportRead {
        path: String,
    },
    #[serde(rename = "import_add")]
    ImportAdd {
        #[serde(default)] routes: Vec<usize>,
        #[serde(default)] tracks: Vec<usize>,
        #[serde(default)] markers: Vec<usize>,
        utc_offset_min: i32,
    },
    #[serde(rename = "import_close")]
    ImportClose,
    #[serde(rename = "export")]
    Export {
        path: String,
        #[serde(default)] routes: Vec<String>,
        #[serde(default)] tracks: Vec<String>,
        #[serde(default)] markers: Vec<usize>,
        #[serde(default)] dashboards: Vec<serde_json::Value>,
    },
    #[serde(rename = "timer_set")]
    TimerSet {
        seconds: f64,
    },
    #[serde(rename = "timer_start")]
    TimerStart,
    #[serde(rename = "timer_pause")]
    TimerPause,
    #[serde(rename = "timer_reset")]
    TimerReset,
    #[serde(rename = "value_range_reset")]
    ValueRangeReset {
        path: String,
    },
    #[serde(rename = "picture_add")]
    PictureAdd {
        path: String,
        #[serde(default)] request: usize,
    },
    #[serde(rename = "places_watch")]
    PlacesWatch {
        on: bool,
        #[serde(default)] home: Option<String>,
        #[serde(default)] folder: Option<String>,
    },
    #[serde(rename = "place_open")]
    PlaceOpen {
        id: String,
    },
    #[serde(rename = "place_folder")]
    PlaceFolder {
        into: String,
    },
    #[serde(rename = "place_export")]
    PlaceExport {
        name: String,
        #[serde(default)] routes: Vec<String>,
        #[serde(default)] tracks: Vec<String>,
        #[serde(default)] markers: Vec<usize>,
        #[serde(default)] dashboards: Vec<serde_json::Value>,
    },
    #[serde(rename = "marker_at_boat")]
    MarkerAtBoat,
    #[serde(rename = "marker_add")]
    MarkerAdd {
        lat: f64,
        lon: f64,
        icon: String,
        #[serde(default)] name: String,
    },
    #[serde(rename = "marker_delete")]
    MarkerDelete {
        index: usize,
        #[serde(default)] id: Option<usize>,
    },
    #[serde(rename = "marker_show")]
    MarkerShow {
        index: usize,
        shown: bool,
        #[serde(default)] id: Option<usize>,
    },
    #[serde(rename = "marker_rename")]
    MarkerRename {
        index: usize,
        name: String,
        #[serde(default)] id: Option<usize>,
    },
    #[serde(rename = "explain_at")]
    ExplainAt {
        lat: f64,
        lon: f64,
        zoom: f64,
        radius_m: f64,
        station: Option<String>,
        station_m: Option<f64>,
        from: Option<f64>,
        to: Option<f64>,
    },
    #[serde(rename = "tide_at")]
    TideAt {
        lat: f64,
        lon: f64,
        station: Option<String>,
        station_m: Option<f64>,
        from: f64,
        to: f64,
    },
    #[serde(rename = "tide_clear")]
    TideClear,
    #[serde(rename = "current_at")]
    CurrentAt {
        lat: f64,
        lon: f64,
        reach_m: f64,
        from: f64,
        to: f64,
    },
    #[serde(rename = "current_clear")]
    CurrentClear,
    #[serde(rename = "current_view")]
    CurrentView {
        view: String,
        lat: f64,
        lon: f64,
        reach_m: f64,
        from: f64,
        to: f64,
    },
    #[serde(rename = "currents_map")]
    CurrentsMap {
        #[serde(default = "home")] view: String,
        west: f64,
        south: f64,
        east: f64,
        north: f64,
    },
    #[serde(rename = "currents_map_clear")]
    CurrentsMapClear {
        #[serde(default = "home")] view: String,
    },
    #[serde(rename = "weather_download")]
    WeatherDownload {
        west: f64,
        south: f64,
        east: f64,
        north: f64,
    },
    #[serde(rename = "weather_cancel")]
    WeatherCancel,
    #[serde(rename = "weather_map")]
    WeatherMap {
        #[serde(default = "home")] view: String,
        west: f64,
        south: f64,
        east: f64,
        north: f64,
        zoom: f64,
    },
    #[serde(rename = "weather_map_clear")]
    WeatherMapClear {
        #[serde(default = "home")] view: String,
    },
    #[serde(rename = "wind_at")]
    WindAt {
        lat: f64,
        lon: f64,
        #[serde(default)] at: Option<f64>,
    },
    #[serde(rename = "wind_along")]
    WindAlong {
        lat: f64,
        lon: f64,
    },
    #[serde(rename = "wind_clear")]
    WindClear,
    #[serde(rename = "clock_shift")]
    ClockShift {
        seconds: f64,
    },
    #[serde(rename = "tide_chart")]
    TideChart {
        #[serde(default = "home")] view: String,
        lat: f64,
        lon: f64,
        station: Option<String>,
        #[serde(default)] detail: bool,
        before_h: Option<f64>,
        after_h: Option<f64>,
    },
    #[serde(rename = "tide_chart_clear")]
    TideChartClear {
        #[serde(default = "home")] view: String,
    },
    #[serde(rename = "view_close")]
    ViewClose {
        view: String,
    },
    #[serde(rename = "time_zone_set")]
    TimeZoneSet {
        zone: String,
    },
    #[serde(rename = "wifi_watch")]
    WifiWatch {
        on: bool,
    },
    #[serde(rename = "wifi_scan")]
    WifiScan,
    #[serde(rename = "wifi_connect")]
    WifiConnect {
        ssid: String,
        password: Option<String>,
    },
    #[serde(rename = "wifi_forget")]
    WifiForget {
        ssid: String,
    },
    #[serde(rename = "wifi_enable")]
    WifiEnable {
        on: bool,
    },
}

// The command protocol writes the control characters of an unknown tag escaped, so that every
// refusal is one line; do the same here.
fn one_line(message: String) -> String {
    message
        .chars()
        .map(|c| if (c as u32) < 0x20 || c == '\x7f' { c.escape_debug().to_string() } else { c.to_string() })
        .collect()
}

fn main() {
    let stdin = std::io::stdin();
    let stdout = std::io::stdout();
    let mut out = stdout.lock();
    for line in stdin.lock().split(b'\n') {
        let line = line.expect("reading stdin");
        match serde_json::from_slice::<Command>(&line) {
            Ok(c) => writeln!(out, "{}", serde_json::to_string(&c).unwrap()).unwrap(),
            Err(e) => writeln!(out, "refused: {}", one_line(e.to_string())).unwrap(),
        }
    }
}
