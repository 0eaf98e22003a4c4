// The explanation entries of each family of charted objects.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "enc/enc.h"
#include "explain/explain.h"
#include "tiles/tiles.h"

namespace navorin {

namespace {

// A value of another type counts as absent, so get cannot throw. This matters because the same key
// can differ by family: "cat" is read as text for marks and as a number for dangers.
std::optional<std::string> prop_text(const ExplainFeature& f, const char* key) {
  auto it = f.props.find(key);
  if (it == f.props.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
// The numeric twin of prop_text: a number stored as a string gives nothing.
std::optional<double> prop_number(const ExplainFeature& f, const char* key) {
  auto it = f.props.find(key);
  if (it == f.props.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}
// The whole value of an attribute: truncated toward zero, 0 when absent.
long long whole(const ExplainFeature& f, const char* key) {
  auto v = attr_number(f, key);
  // Converting infinity or NaN to an integer is undefined, so those become 0 as well. The callers'
  // tables start at code 1 or keep a general title in slot 0, so 0 leads to the general wording.
  return v && std::isfinite(*v) ? static_cast<long long>(std::trunc(*v)) : 0;
}
// Like whole, but keeps an absent or non-finite value apart from a charted 0.
std::optional<long long> whole_opt(const ExplainFeature& f, const char* key) {
  auto v = attr_number(f, key);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return static_cast<long long>(std::trunc(*v));
}
// For list attributes where one code decides the wording: "4,7" gives 4, and an empty list gives
// nothing.
std::optional<std::int64_t> first_of(const ExplainFeature& f, const char* key) {
  auto l = attr_list(f, key);
  if (l.empty()) return std::nullopt;
  return l.front();
}
// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Indexed by the COLOUR code. Slot 0 is null, so a code has to be checked against 1 to 13 before
// it is looked up.
const char* const kColours[] = {nullptr, "white", "black", "red",    "green",  "blue",    "yellow",
                                "gray",  "brown", "amber", "violet", "orange", "magenta", "pink"};

}  // namespace

// --- Marks and lights -------------------------------------------------------------------

// format_one_decimal is the tile compiler's, so labels here and on the chart agree.

std::string colour_list_text(const std::vector<std::int64_t>& codes) {
  std::vector<std::string> names;
  for (auto c : codes) {
    // Codes outside the table are left out without a trace in the text. The check also keeps the
    // null in slot 0 from becoming a std::string.
    if (c < 1 || c > 13) continue;
    std::string n = kColours[c];
    // Keeps the first appearance of a colour and its place: 3,1,3 gives red, white. The list is
    // short, so a linear search will do.
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  // The join below starts from names[0], so an empty list has to leave here.
  if (names.empty()) return "";
  std::string out = names[0];
  // The last name is joined with "and", the earlier ones with commas: "red, white and green". Two
  // names give just "red and white".
  for (std::size_t i = 1; i < names.size(); ++i) out += (i + 1 == names.size() ? " and " : ", ") + names[i];
  return out;
}

// Turns the LITCHR code into its chart abbreviation, or nothing outside 1 to 12. Slot 0 is null
// and must not be reached.
static std::optional<std::string> light_abbreviation(long long litchr) {
  static const char* const abbr[] = {nullptr, "F",  "Fl", "LFl", "Q",   "VQ",  "UQ",
                                     "Iso",   "Oc", "IQ", "IVQ", "IUQ", "Mo"};
  if (litchr < 1 || litchr > 12) return std::nullopt;
  return abbr[litchr];
}

// Builds the short chart label from up to three parts with a space between them: character with
// group, colours, period. LITCHR 2, SIGGRP (2), COLOUR 3 and SIGPER 6 give "Fl(2) R 6s". A missing
// part is skipped without leaving a double space.
std::string light_label(const ExplainFeature& f) {
  std::vector<std::string> parts;
  std::string first;
  if (auto l = whole_opt(f, "LITCHR"); l)
    if (auto a = light_abbreviation(*l)) first = *a;
  if (auto g = attr_text(f, "SIGGRP")) {
    std::string t = *g;
    auto b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
    // For blank text b is npos, and substr would throw, so that case is handled first.
    std::string tr = b == std::string::npos ? "" : t.substr(b, e - b + 1);
    // The group is joined to the character with no space, as in Fl(2). An empty group or a group
    // of one adds no information and is dropped.
    if (!tr.empty() && tr != "()" && tr != "(1)") first += t;
  }
  if (!first.empty()) parts.push_back(first);
  std::string letters;
  if (auto c = attr_text(f, "COLOUR")) {
    std::string_view s = *c;
    // Walks the comma-separated codes one piece at a time. Unlike colour_list_text it keeps
    // repeats, so "3,1,3" gives RWR, and a code with no letter here is skipped.
    while (true) {
      auto comma = s.find(',');
      // For the last piece comma is npos, and substr then takes the rest of the text.
      auto piece = s.substr(0, comma);
      while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
      while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
      if (piece == "1") letters += "W";
      else if (piece == "3") letters += "R";
      else if (piece == "4") letters += "G";
      else if (piece == "5") letters += "Bu";
      else if (piece == "6") letters += "Y";
      else if (piece == "11") letters += "Or";
      // Must come before the step forward: npos + 1 wraps to 0, which would remove nothing and
      // loop forever.
      if (comma == std::string_view::npos) break;
      s.remove_prefix(comma + 1);
    }
  }
  if (!letters.empty()) parts.push_back(letters);
  // The period is shown as charted, so 0 gives "0s", whereas light_description leaves out a period
  // that is not above 0.
  if (auto p = attr_number(f, "SIGPER")) parts.push_back(format_one_decimal(*p) + "s");
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// Puts the light into words: rhythm, colour, group and period first, then the label in brackets,
// then further sentences for sector, range, height and leading lights. explain_light and
// explain_mark both use it, so the two places read alike.
std::string light_description(const ExplainFeature& f, DepthUnit unit) {
  std::string colour = colour_list_text(attr_list(f, "COLOUR"));
  std::string c = colour.empty() ? "" : " " + colour;
  std::optional<std::string> g;
  // Strips the group to its content: "(2+1)" becomes "2+1". An empty group or a group of one
  // leaves g unset, and the sentence then mentions no group.
  if (auto s = attr_text(f, "SIGGRP")) {
    std::string t = *s;
    auto trim = [](std::string& x) {
      auto b = x.find_first_not_of(" \t\n\r"), e = x.find_last_not_of(" \t\n\r");
      x = b == std::string::npos ? "" : x.substr(b, e - b + 1);
    };
    trim(t);
    while (!t.empty() && t.front() == '(') t.erase(0, 1);
    while (!t.empty() && t.back() == ')') t.pop_back();
    // A second trim is needed for spaces inside the brackets, as in "( 2 )".
    trim(t);
    if (!t.empty() && t != "1") g = t;
  }
  auto litchr = whole_opt(f, "LITCHR").value_or(0);
  std::string G;
  // g is not empty when set, which matters because all_of is true for empty text. "2" gives " 2
  // times", while "2+1" is not all digits and gives " in groups of 2+1". With no group, code 8
  // gets " briefly" so that it reads "going dark briefly".
  if (!g) G = litchr == 8 ? " briefly" : "";
  else if (std::all_of(g->begin(), g->end(), [](char ch) { return ch >= '0' && ch <= '9'; })) G = " " + *g + " times";
  else G = " in groups of " + *g;
  std::string p;
  // A period of 0 or less would read as nonsense, so it is left out. Exactly 1 reads "every
  // second".
  if (auto per = attr_number(f, "SIGPER"); per && *per > 0)
    p = *per == 1 ? " every second" : " every " + format_one_decimal(*per) + " seconds";
  std::string out;
  // Used where the sentence opens with the colour. Without one it reads "showing, going dark
  // briefly" and so on.
  std::string lead = colour.empty() ? "showing" : colour;
  // Codes 6, 7 and 9 to 11 do not mention the group, although the label that follows may still
  // show it. A missing LITCHR is 0 here and takes the default, for example "light red".
  switch (litchr) {
    case 1: out = "steady" + c; break;
    case 2: out = "flashes" + c + G + p; break;
    case 3: out = "long flashes" + c + G + p; break;
    case 4: out = "quick flashes" + c + G + p; break;
    case 5: out = "very quick flashes" + c + G + p; break;
    case 6: out = "ultra-quick flashes" + c + p; break;
    case 7: out = lead + ", on and off for equal times" + p; break;
    case 8: out = lead + ", going dark" + G + p; break;
    case 9: case 10: case 11: out = "quick flashes" + c + " with pauses" + p; break;
    // For this code the group holds the letter, not a count, so g is used directly and G is not. A
    // missing letter shows as "?".
    case 12: out = "flashes" + c + " the Morse letter " + (g ? *g : "?") + p; break;
    default: out = "light" + c;
  }
  if (auto label = light_label(f); !label.empty()) out += " (" + label + ")";
  auto s1 = attr_number(f, "SECTR1"), s2 = attr_number(f, "SECTR2");
  // A sector needs both limits; one alone is not mentioned. The optional sentences from here on
  // begin with ". " and carry no full stop at the end, so the one added on return closes whichever
  // came last.
  if (s1 && s2)
    out += ". Seen only from between " + format_one_decimal(*s1) + "\xC2\xB0 and " + format_one_decimal(*s2) +
           "\xC2\xB0 (bearings towards the light)";
  if (auto r = attr_number(f, "VALNMR"); r && *r > 0) out += ". Visible about " + format_one_decimal(*r) + " nautical miles";
  if (auto h = attr_number(f, "HEIGHT"); h && *h > 0) out += ". " + format_depth(unit, *h) + " above the water";
  // CATLIT can hold several codes, and one match is enough: "1,4" adds the leading-light sentence.
  auto catlit = attr_list(f, "CATLIT");
  if (std::any_of(catlit.begin(), catlit.end(), [](auto x) { return x == 4 || x == 12 || x == 13; }))
    out += ". A leading light: line it up with its partner to stay in the channel";
  return out + ".";
}

// Makes the entry for a light that stands on its own. A light within 2 m of a mark is told as a
// line of the mark by explain_mark.
Explanation explain_light(const ExplainFeature& f, const ExplainContext& ctx) {
  Explanation e;
  e.title = "Light";
  e.name = feature_name(f);
  e.lines.push_back(upper_first(light_description(f, ctx.depth_unit)));
  append(e.lines, note_lines(f));
  auto codes = attr_list(f, "COLOUR");
  // Indexed by the COLOUR code. White (1), yellow (6) and orange (11) share the yellow symbol, and
  // colours with no symbol of their own use magenta.
  static const char* const icons[] = {"lt-magenta", "lt-yellow",  "lt-magenta", "lt-red",
                                      "lt-green",   "lt-magenta", "lt-yellow",  "lt-magenta",
                                      "lt-magenta", "lt-magenta", "lt-magenta", "lt-yellow"};
  // The first colour charted decides the icon: "3,1" gives lt-red. No colour, or a code beyond the
  // table, gives lt-magenta.
  auto first = codes.empty() ? 0 : codes.front();
  e.icon = first >= 1 && first <= 11 ? icons[first] : "lt-magenta";
  return e;
}

// Title word and advice, indexed by the CATSPM code. Null rows hold the places of codes with no
// wording, so a row must not be removed or the later ones shift. explain_mark has 55, the last
// index, written into its check, so a longer table needs that number changed too.
static const char* const kSpecialWords[][2] = {
    {nullptr, nullptr},
    {"firing-range", "Marks a firing danger area. Check before going in."},
    {"target", "Marks a target for firing practice. Keep clear."},
    {"marker-ship", "Marks a marker ship's position."},
    {"degaussing-range", "Marks a degaussing range, where ships' magnetism is measured."},
    {"barge", "Marks barges."},
    {"cable", "Marks an underwater cable. Don't anchor or trawl here."},
    {"spoil-ground", "Marks a dumping ground for dredged material."},
    {"outfall", "Marks an outfall pipe."},
    {"data", "Collects ocean or weather data (ODAS). Keep clear."},
    {"recording", "Marks recording equipment."},
    {"seaplane-anchorage", "Marks a seaplane anchorage."},
    {"recreation-zone", "Marks a recreation zone, for example for swimming."},
    {"private", "A private mark."},
    {"mooring", "Marks a mooring."},
    {"LANBY", "A large automatic navigation buoy (LANBY)."},
    {"leading", "Line it up with its partner to follow a channel."},
    {"measured-distance", "Marks a measured distance, for checking speed."},
    {"notice", "Carries a notice. Read it as you pass."},
    {"traffic-separation", "Marks a traffic separation scheme: ships keep to its lanes."},
    {"no-anchoring", "No anchoring here."},
    {"no-berthing", "No berthing here."},
    {"no-overtaking", "No overtaking here."},
    {"one-way", "No two-way traffic here."},
    {"no-wake", "Slow down: no wake."},
    {"speed-limit", "A speed limit applies here."},
    {"stop", "Stop here."},
    {"warning", "A general warning: take care."},
    {"sound-signal", "Sound your horn here."},
    {"low-clearance", "Limited height ahead, for example a bridge or cable."},
    {"draft-limit", "A maximum draft applies here."},
    {"narrow-passage", "Limited width ahead."},
    {"strong-current", "Strong current here."},
    {"berthing", "Berthing allowed here."},
    {"power-cable", "Overhead power cable. Mind your mast."},
    {"channel-edge", "Marks the slope at a channel's edge."},
    {"telephone", "Marks a telephone."},
    {"ferry-crossing", "Ferries cross here. Keep a lookout."},
    {nullptr, nullptr},
    {"pipeline", "Marks an underwater pipeline. Don't anchor or trawl here."},
    {"anchorage", "Marks an anchorage."},
    {"clearing", "A clearing mark: lined up, it keeps you clear of a danger."},
    {"control", "Marks a control point."},
    {"diving", "Divers may be down. Keep clear and go slow."},
    {"refuge", "A refuge for people in danger."},
    {"foul-ground", "Marks foul ground: an anchor or net may snag."},
    {"yachting", "A yachting mark, for example for racing."},
    {"heliport", "Marks a heliport."},
    {"GPS", "Marks a GPS reference point."},
    {"seaplane-landing", "Seaplanes land here. Keep a lookout."},
    {"no-entry", "No entry."},
    {"works", "Work in progress. Keep clear."},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"channel-separation", "Separates two channels."},
    {"marine-farm", "Marks a fish or shellfish farm. Keep clear."},
};

// Explains a buoy, beacon or daymark and takes in the lights standing on it. The "cat" property
// picks the title and advice; colours, shape, notes and lights follow as lines. all is searched
// for those lights, and it may contain the mark itself.
Explanation explain_mark(const ExplainFeature& f, const ExplainContext& ctx, const std::vector<ExplainFeature>& all) {
  Explanation e;
  auto k = prop_text(f, "kind");
  // An unset optional compares unequal to text, so k is read only when it holds one of the two
  // names. Other kinds and a missing one become "buoy".
  std::string kind = k == "daymark" || k == "beacon" ? *k : "buoy";
  auto codes = attr_list(f, "COLOUR");
  std::string colour_text = colour_list_text(codes);
  // Counts the different valid colours, not the entries: 3,1,3 counts as 2. The count decides
  // whether the colour goes into the title or gets its own line.
  std::set<std::int64_t> distinct_set;
  for (auto c : codes)
    if (c >= 1 && c <= 13) distinct_set.insert(c);
  std::size_t distinct = distinct_set.size();
  static const char* const patterns[] = {"", " in horizontal bands", " in vertical stripes", " in diagonal stripes",
                                         " in squares", " in stripes", " with a border"};
  std::string pattern;
  // Just the first pattern code is used, and a code outside 1 to 6 leaves the pattern out of the
  // sentence.
  if (auto p = first_of(f, "COLPAT"); p && *p >= 1 && *p <= 6) pattern = patterns[*p];
  auto cat = prop_text(f, "cat").value_or("");
  std::string title, advice;
  if (cat == "isolated_danger") {
    title = "isolated-danger " + kind;
    advice = "It stands on a small danger with safe water all around. Keep well clear.";
  } else if (cat == "cardinal") {
    static const char* const dirs[] = {"", "north", "east", "south", "west"};
    // whole gives 0 for a missing CATCAM, so that case also lands in the general wording, which
    // does not claim a direction.
    auto c = whole(f, "CATCAM");
    if (c >= 1 && c <= 4) {
      title = std::string(dirs[c]) + " cardinal " + kind;
      advice = std::string("The safe water is to the ") + dirs[c] + " of it.";
    } else {
      title = "cardinal " + kind;
      advice = "Shows which side of a danger the safe water is.";
    }
  } else if (cat == "safe_water") {
    title = "safe-water " + kind;
    advice = "Safe water all around it: it often marks a channel entrance or the middle of a fairway.";
  } else if (cat == "installation") {
    title = "mooring or installation buoy";
    advice = "A buoy to moor to, or part of an offshore installation.";
  } else if (cat == "lateral") {
    // The side is stated for a vessel heading in from sea. A missing or other code gets the
    // default, which names no side.
    switch (whole(f, "CATLAM")) {
      case 1: title = "port-side " + kind, advice = "Heading in from sea, keep it on your left (port side)."; break;
      case 2: title = "starboard-side " + kind, advice = "Heading in from sea, keep it on your right (starboard side)."; break;
      case 3:
        title = "channel-junction " + kind;
        advice = "Two channels meet. For the main one, keep it on your left (port side) heading in from sea.";
        break;
      case 4:
        title = "channel-junction " + kind;
        advice = "Two channels meet. For the main one, keep it on your right (starboard side) heading in from sea.";
        break;
      default: title = "channel " + kind, advice = "Marks the side of a channel.";
    }
  } else if (cat == "special") {
    auto p = first_of(f, "CATSPM");
    // The range check must come before the lookup, and the null check after it covers the gaps:
    // code 38 is in range but has no words, so it becomes a plain special mark.
    if (p && *p >= 1 && *p <= 55 && kSpecialWords[*p][0]) {
      title = std::string(kSpecialWords[*p][0]) + " " + kind + " (special mark)";
      advice = kSpecialWords[*p][1];
    } else {
      title = "special " + kind;
      advice = "Not a navigation mark: it marks a special area or feature.";
    }
  } else {
    title = "daymark";
    advice = "A sign on a post or structure, to see by day.";
  }
  // One colour leads the title, as in "Red port-side buoy". Two or more would make it clumsy, so
  // they go into the "Colors" line below with their pattern. With no valid colour neither appears.
  e.title = upper_first(distinct == 1 ? colour_text + " " + title : title);
  // The advice goes in first, so it is the line right under the title.
  e.lines.push_back(advice);
  if (distinct != 1 && !colour_text.empty()) e.lines.push_back("Colors: " + colour_text + pattern + ".");
  static const char* const beacon_shapes[] = {"", "a stake or pole", "a withy", "a tower", "a lattice tower",
                                              "a pile", "a cairn", "a buoyant beacon"};
  static const char* const buoy_shapes[] = {"",          "a cone (nun)", "a can (flat top)",          "a sphere",
                                            "a pillar",  "a spar (a pole)", "a barrel",
                                            "a super-buoy (very large)", "an ice buoy"};
  // Beacons and buoys number their shapes differently, hence the two attributes and tables. A
  // daymark gets no shape line.
  if (kind == "beacon") {
    auto s = whole(f, "BCNSHP");
    if (s >= 1 && s <= 7) e.lines.push_back(std::string("Shape: ") + beacon_shapes[s] + ".");
  } else if (kind == "buoy") {
    auto s = whole(f, "BOYSHP");
    if (s >= 1 && s <= 8) e.lines.push_back(std::string("Shape: ") + buoy_shapes[s] + ".");
  }
  append(e.lines, note_lines(f));
  for (auto& l : all) {
    if (l.layer != "lights") continue;
    // The light belongs to this mark when it is within 2 m. One 1.5 m away is told here, while one
    // 2.5 m away gets its own entry.
    if (farther_than_2m(l, {&f})) continue;
    std::string line = "Light: " + light_description(l, ctx.depth_unit);
    auto notes = note_lines(l);
    // The light's notes are joined to its own line. As separate lines they would read as notes
    // about the mark.
    if (!notes.empty()) {
      line += " ";
      for (std::size_t i = 0; i < notes.size(); ++i) line += (i ? " " : "") + notes[i];
    }
    e.lines.push_back(line);
  }
  e.name = feature_name(f);
  e.icon = prop_text(f, "icon");
  return e;
}

// --- Areas --------------------------------------------------------------------------------

Explanation explain_area(const ExplainFeature& f) {
  // Works in three steps: the kind sets the title and first lines, the restrictions and notes are
  // added, and then the kind picks the swatch. A new kind therefore needs a look at both chains;
  // without a branch it is titled "Area" and drawn in the default purple dashes.
  Explanation e;
  auto kind = prop_text(f, "kind").value_or("");
  auto restrn = attr_list(f, "RESTRN");
  // Gives 0 when the attribute is missing, which the lookups below treat as "no particular type".
  auto first = [&](const char* key) { return first_of(f, key).value_or(0); };
  // Kinds that need a title and no line of their own. They match none of the branches below, so
  // the title set here stays.
  static const std::pair<const char*, const char*> simple[] = {
      {"caution", "Caution area"}, {"military", "Military practice area"}, {"ferry route", "Ferry route"},
      {"tss boundary", "Edge of a traffic separation scheme"}, {"two-way route", "Two-way route"}};
  e.title = "Area";
  for (auto& [k, t] : simple)
    if (kind == k) e.title = t;
  if (kind == "fairway") {
    e.title = "Fairway";
    static const char* const traffic[] = {"A channel for ships.", "Traffic inbound.", "Traffic outbound.",
                                          "One-way traffic.", "Two-way traffic."};
    auto t = first("TRAFIC");
    // Slot 0 is the general wording, used when TRAFIC is missing or outside 1 to 4.
    e.lines.push_back(traffic[t >= 1 && t <= 4 ? t : 0]);
  } else if (kind == "tss lane") {
    e.title = "Traffic lane";
    // The direction is told only when charted; the crossing advice below does not depend on it.
    if (auto o = attr_number(f, "ORIENT")) e.lines.push_back("Ships here head " + bearing_text(*o) + ".");
    e.lines.push_back(
        "Cross it at right angles, as quickly as you can. Under 20 m or under sail, don't impede ships following the "
        "lane (Rule 10).");
  } else if (kind == "anchorage") {
    static const char* const titles[] = {nullptr,
                                         nullptr,
                                         "Deep-water anchorage",
                                         "Tanker anchorage",
                                         "Explosives anchorage",
                                         "Quarantine anchorage",
                                         "Seaplane anchorage",
                                         "Small-craft anchorage",
                                         "Small-craft mooring area",
                                         "Anchorage for up to 24 hours"};
    auto c = first("CATACH");
    // Codes 2 to 9 have a title of their own. Below that the table holds nulls, so the range check
    // is needed, and the object's class then tells a single berth from an anchorage.
    e.title = c >= 2 && c <= 9 ? titles[c] : f.class_acronym == "ACHBRT" ? "Anchor berth" : "Anchorage";
  } else if (kind == "restricted") {
    auto c = first("CATREA");
    e.title = "Restricted area";
    // The codes have gaps, so these are pairs and not a table by index. A code that is not listed
    // keeps "Restricted area".
    static const std::pair<int, const char*> titles[] = {
        {1, "Safety zone around an installation"}, {4, "Nature reserve"}, {5, "Bird sanctuary"},
        {7, "Seal sanctuary"}, {8, "Degaussing range"}, {9, "Military area"}, {14, "Minefield"},
        {18, "Swimming area"}, {22, "Fish sanctuary"}, {23, "Protected area"}, {27, "Protected area"},
        {28, "Protected area"}, {24, "No-wake area"}, {26, "Water-skiing area"}};
    for (auto& [code, t] : titles)
      if (c == code) e.title = t;
  } else if (kind == "cable area") {
    e.title = "Cable area", e.lines.push_back("Submarine cables.");
  } else if (kind == "roundabout") {
    e.title = "Traffic roundabout", e.lines.push_back("Ships go round it counterclockwise.");
  } else if (kind == "marine farm") {
    static const char* const titles[] = {"Marine farm", "Marine farm (crustaceans)", "Marine farm (oysters, mussels)",
                                         "Fish farm", "Seaweed farm"};
    auto c = first("CATMFA");
    e.title = titles[c >= 1 && c <= 4 ? c : 0];
    e.lines.push_back("Nets, cages or lines in the water: keep clear.");
  } else if (kind == "pipeline area") {
    e.title = "Pipeline area", e.lines.push_back("Submarine pipelines.");
  } else if (kind == "precautionary") {
    e.title = "Precautionary area", e.lines.push_back("Ships' routes meet here: navigate with particular caution.");
  } else if (kind == "dumping ground") {
    auto c = first("CATDPG");
    // Codes 4 and 5 have their own titles. Code 4 also gets the line against anchoring, fishing
    // and dredging.
    e.title = c == 4 ? "Explosives dumping ground" : c == 5 ? "Spoil ground (dredged material)" : "Dumping ground";
    if (c == 4) e.lines.push_back("Don't anchor, fish or dredge here.");
  } else if (kind == "separation zone" || kind == "separation line") {
    e.title = kind == "separation zone" ? "Traffic separation zone" : "Traffic separation line";
    e.lines.push_back("Keeps opposing traffic apart: don't enter it except to cross.");
  } else if (kind == "submarine cable" || kind == "submarine pipeline") {
    e.title = kind == "submarine cable" ? "Submarine cable" : "Submarine pipeline";
    e.lines.push_back("Don't anchor or trawl near it.");
  } else if (kind == "deep-water route") {
    e.title = "Deep-water route", e.lines.push_back("For deep-draft ships.");
  } else if (kind == "inshore traffic zone") {
    e.title = "Inshore traffic zone", e.lines.push_back("Between a traffic scheme and the shore, for local and small craft.");
  }
  auto names = enc::restriction_names(restrn);
  if (!names.empty()) {
    std::string line;
    // The full stop goes between the names and once after the last, so two names read "A. B." on
    // one line.
    for (std::size_t i = 0; i < names.size(); ++i) line += (i ? ". " : "") + std::string(names[i]);
    e.lines.push_back(line + ".");
  }
  append(e.lines, note_lines(f));
  // Shape 1 is a line; the other shapes, points included, are shown as an area.
  std::string by_geometry = f.shape == 1 ? "line" : "area";
  const std::string purple = "#b03c95";
  Swatch s;
  // Pattern and opacity are set by kind, so that the sample tells kinds of the same purple apart.
  // The symbol property is looked at just for kinds with no style of their own.
  if (kind == "caution" || kind == "cable area" || kind == "pipeline area") s = area_swatch({}, purple, {5, 3}, 1.0, 0.5);
  else if (kind == "tss lane") s = area_swatch({}, purple, {}, 1.0, 0.8);
  else if (kind == "anchorage") s = area_swatch({}, "#3f9b54", {4, 3}, 1.0, 1.0);
  else if (kind == "ferry route") s = area_swatch({}, purple, {6, 2, 1, 2}, 1.0, 0.5);
  else if (kind == "tss boundary") s = area_swatch({}, purple, {4, 2.5}, 2.5, 1.0);
  else if (kind == "submarine pipeline") s = area_swatch({}, purple, {6, 3}, 1.2, 0.7);
  else if (kind == "separation zone" || kind == "roundabout") s = area_swatch(std::pair{std::string("#dcb6d6"), 0.6});
  else if (kind == "separation line") s = area_swatch({}, "#dcb6d6", {}, 5.0, 1.0);
  else if (kind == "submarine cable") s = area_swatch({}, purple, {}, 2.0, 0.6), s.wave = true;
  else if (prop_text(f, "symbol") == "ar-info") s = area_swatch({}, purple, {5, 3}, 1.0, 0.5);
  else s = area_swatch({}, purple, {5, 3}, 1.0, 0.6);
  // These kinds fix the shape whatever the geometry: a separation zone is shown as an area even if
  // f is a line. This must come after the chain above, which replaces the whole swatch.
  if (kind == "separation zone" || kind == "roundabout") s.shape = "area";
  else if (kind == "separation line" || kind == "submarine cable") s.shape = "line";
  else s.shape = by_geometry;
  e.swatch = s;
  e.name = feature_name(f);
  // Depends on the RESTRN codes alone, not on the kind or the title. One of the two codes anywhere
  // in the list is enough.
  e.warning = std::any_of(restrn.begin(), restrn.end(), [](auto r) { return r == 7 || r == 14; });
  return e;
}

// --- Dangers and structures ------------------------------------------------------------

Explanation explain_danger(const ExplainFeature& f, const ExplainContext& ctx) {
  // The text comes from the charted attributes and the icon from the feature's props, so the two
  // are worked out separately. The title depends on the class: rocks by WATLEV, wrecks by CATWRK,
  // the rest by CATOBS.
  Explanation e;
  auto watlev = whole(f, "WATLEV");
  auto valsou = attr_number(f, "VALSOU");
  // A value that is not a finite number is treated as no depth, so it leads to the unknown-depth
  // wording and not to a comparison that NaN would silently fail.
  if (valsou && !std::isfinite(*valsou)) valsou.reset();
  std::optional<std::string> advice;
  if (f.class_acronym == "UWTROC") {
    switch (watlev) {
      case 1: e.title = "Rock, partly above water at high tide"; break;
      case 2: e.title = "Rock above water"; break;
      case 4: e.title = "Rock that dries", advice = "Covered at high tide, uncovered at low tide."; break;
      case 5: e.title = "Rock awash", advice = "At the surface at low tide."; break;
      default: e.title = "Underwater rock";
    }
  } else if (f.class_acronym == "WRECKS") {
    static const char* const titles[] = {"Wreck", "Wreck, not dangerous", "Dangerous wreck", "Wreck remains",
                                         "Wreck with its mast showing", "Wreck with its hull showing"};
    auto c = whole(f, "CATWRK");
    // Slot 0 is the plain title, used when CATWRK is missing or outside 1 to 5.
    e.title = titles[c >= 1 && c <= 5 ? c : 0];
  } else {
    static const char* const titles[] = {"Obstruction",  "Snag or stump", "Wellhead", "Outfall diffuser",
                                         "Crib",         "Fish haven",    "Foul area", "Foul ground",
                                         "Ice boom",     "Ground tackle", "Boom"};
    auto c = whole(f, "CATOBS");
    e.title = titles[c >= 1 && c <= 10 ? c : 0];
    if (c == 6) advice = "Obstructions on the bottom: don't anchor or fish here.";
    if (c == 7) advice = "Not dangerous to pass over, but an anchor or a net may snag.";
  }
  if (advice) e.lines.push_back(*advice);
  // The WATLEV codes under which some of the object shows above or at the surface for part or all
  // of the tide. They ask to keep clear whatever depth is charted.
  bool uncovers = watlev == 1 || watlev == 2 || watlev == 4 || watlev == 5;
  // Foul ground can be passed over, so it gets no unknown-depth line and no warning flag.
  bool foul = whole(f, "CATOBS") == 7;
  bool shallow = false;
  auto phrase = depth_datum_phrase(f.datum);
  if (valsou) {
    double v = *valsou;
    // A negative depth is a height above the datum, so the sign is turned for the text: -1.2 reads
    // "Dries 1.2 m".
    if (v < 0) e.lines.push_back("Dries " + format_depth(ctx.depth_unit, -v) + ": that high above the water" + phrase);
    else e.lines.push_back("Depth over it: " + format_depth(ctx.depth_unit, v) + phrase);
    // Both in metres, as charted and as set: the unit only changes the words.
    shallow = v >= 0 && v < ctx.safety_depth;
    // One reason is given at most. An object that uncovers gets the short line even when its depth
    // is also below the safety depth.
    if (uncovers && !foul) e.lines.push_back("Keep clear.");
    else if (shallow)
      e.lines.push_back("Shallower than your safety depth (" + format_depth(ctx.depth_unit, ctx.safety_depth) +
                        "): keep clear.");
  } else if (!foul) {
    // An uncharted depth is treated as a danger in itself, unless the object uncovers, where the
    // depth matters less than keeping away.
    e.lines.push_back(uncovers ? "Keep clear." : "Depth unknown, keep clear.");
  }
  append(e.lines, note_lines(f));
  e.name = feature_name(f);
  // Point objects alone get an icon.
  if (f.shape == 0) {
    auto depth = prop_number(f, "depth"), area = prop_number(f, "area"), pw = prop_number(f, "watlev"),
         pc = prop_number(f, "cat");
    auto k = prop_text(f, "kind");
    // The same truncation as whole, but on the numeric property, with 0 for a missing or
    // non-finite value.
    long long w = pw && std::isfinite(*pw) ? static_cast<long long>(std::trunc(*pw)) : 0;
    bool dries = w == 1 || w == 2 || w == 4 || w == 5;
    // First match wins, so this comes before the symbols by kind. It needs a danger no deeper than
    // the safety contour in water at least that deep: with a contour of 5 m, a 3 m rock in a 10 m
    // area matches. After it, a known depth beats the kind, except for a drying rock; exactly 20 m
    // still takes dg-hazard.
    if (depth && area && *depth <= ctx.safety_contour && *area >= ctx.safety_contour) e.icon = "dg-isolated";
    else if (k == "rock" && dries) e.icon = "dg-rock-awash";
    else if (depth) e.icon = *depth > 20 ? "dg-hazard-deep" : "dg-hazard";
    else if (k == "rock") e.icon = "dg-rock-unknown";
    else if (k == "wreck") e.icon = pc && std::trunc(*pc) == 2 ? "dg-wreck-dangerous" : "dg-wreck";
    else if (dries) e.icon = "dg-obstn-dries";
    else e.icon = "dg-obstn";
  }
  // Set for an unknown depth too, not just for a shallow one. A wreck at exactly the safety depth
  // that does not uncover gives no warning.
  e.warning = !foul && (!valsou || uncovers || shallow);
  return e;
}

Explanation explain_structure(const ExplainFeature& f) {
  Explanation e;
  // The kind serves as the title as well, so an unfamiliar kind still gets a readable heading, and
  // a missing one reads "Structure".
  auto kind = prop_text(f, "kind").value_or("structure");
  e.title = upper_first(kind);
  if (kind == "riprap") e.lines.push_back("Loose boulders along the shore.");
  if (kind == "fender") e.lines.push_back("Protects a pier or bridge from ships.");
  if (kind == "deviation dolphin") e.lines.push_back("A post ships swing around to check their compass.");
  // The water level and the condition are checked separately, so a ruined pier that covers at high
  // tide gets both lines.
  auto w = whole(f, "WATLEV");
  if (w == 3) e.lines.push_back("Always under water: keep clear.");
  if (w == 4) e.lines.push_back("Covered at high tide, uncovered at low tide: keep clear.");
  if (w == 5) e.lines.push_back("Awash: at the surface at low tide. Keep clear.");
  if (w == 7) e.lines.push_back("Floating.");
  auto c = whole(f, "CONDTN");
  if (c == 2) e.lines.push_back("Ruined: parts may be under water. Keep clear.");
  if (c == 1) e.lines.push_back("Under construction.");
  append(e.lines, note_lines(f));
  const std::string brown = "#4d4031";
  // Levels 3, 4 and 5 are the ones that can hide the structure. They give the dashed outline and
  // also the warning below.
  bool covering = w == 3 || w == 4 || w == 5;
  // Lines and areas get a swatch, and points get an icon if their kind has one. A point of another
  // kind is left with neither.
  if (f.shape == 1) {
    e.swatch = covering ? area_swatch({}, brown, {3, 2}, 1.5) : area_swatch({}, brown, {}, 2.0);
    // Set after the assignment above, which replaces the whole swatch and also ensures that the
    // optional holds one.
    e.swatch->shape = "line";
  } else if (f.shape == 2) {
    // Green fill for what covers and uncovers, no fill for what stays under water, and sand colour
    // for the rest.
    if (w == 4 || w == 5) e.swatch = area_swatch(std::pair{std::string("#a3c99c"), 1.0}, brown, {3, 2}, 1.5);
    else if (w == 3) e.swatch = area_swatch({}, brown, {3, 2}, 1.5);
    else e.swatch = area_swatch(std::pair{std::string("#e4d5a5"), 1.0}, brown, {}, 1.0);
  } else if (kind == "dolphin") {
    e.icon = "st-dolphin";
  } else if (kind == "deviation dolphin") {
    e.icon = "st-deviation";
  } else if (kind == "mooring buoy") {
    e.icon = "st-mooring-buoy";
  }
  e.name = feature_name(f);
  // Ruins warn even when no water level is charted, since parts may be under water.
  e.warning = covering || c == 2;
  return e;
}

// --- Bridges and overhead lines -----------------------------------------------------------

Explanation explain_overhead(const ExplainFeature& f, const std::vector<const ExplainFeature*>& overhead,
                             DepthUnit unit, double m) {
  Explanation e;
  // Kept in named variables because is_opening_bridge takes pointers to them; null stands for an
  // attribute that is not charted.
  auto catbrg = attr_text(f, "CATBRG"), verccl_t = attr_text(f, "VERCCL");
  bool opening = is_opening_bridge(catbrg ? &*catbrg : nullptr, verccl_t ? &*verccl_t : nullptr);
  const std::string& cls = f.class_acronym;
  bool bridge = cls == "BRIDGE";
  if (bridge) {
    // CATBRG 11 is an aqueduct (the water-carrying bridge), not an aerial cableway.
    static const char* const titles[] = {nullptr,     nullptr,          nullptr,        "Swing bridge",
                                         "Lift bridge", "Bascule bridge", "Pontoon bridge", "Drawbridge",
                                         "Transporter bridge", "Footbridge", "Viaduct", "Aqueduct",
                                         "Suspension bridge"};
    auto c = first_of(f, "CATBRG").value_or(0);
    // A particular type wins over the general word: code 3 is a "Swing bridge", while code 2 with
    // an opening span is an "Opening bridge". The range check also keeps the null slots out of the
    // title.
    e.title = c >= 3 && c <= 12 ? titles[c] : opening ? "Opening bridge" : "Bridge";
  } else if (cls == "CBLOHD") {
    static const char* const titles[] = {"Overhead cable", "Overhead power line", "Overhead cable",
                                         "Overhead power line", "Overhead telephone line", "Overhead telegraph line"};
    auto c = first_of(f, "CATCBL").value_or(0);
    e.title = titles[c >= 1 && c <= 5 ? c : 0];
  } else if (cls == "PIPOHD") {
    e.title = "Overhead pipe";
  } else if (cls == "CONVYR") {
    e.title = "Overhead conveyor";
  } else {
    static const char* const titles[] = {"Pylon", "Power line tower", "Telephone pole", "Cable car tower",
                                         "Bridge tower", "Bridge pier"};
    auto c = first_of(f, "CATPYL").value_or(0);
    e.title = titles[c >= 1 && c <= 5 ? c : 0];
  }
  // Finishes the clearance sentences. Nothing is added after it, so the text has to bring its own
  // full stop.
  std::string D = f.datum == 24 || f.datum == 25 ? ", as charted. There's no tide here."
                                                 : clearance_datum_phrase(f.vertical_datum);
  auto H = [&](double v) { return format_height(unit, v); };
  std::vector<std::string> clear;
  // The one clearance, in metres, that the mast is checked against. The branches below pick it by
  // how cautious the charted values are; unset means it is unknown.
  std::optional<double> c;
  // The PYLONS branch below is empty on purpose: it comes before the general one, so a pylon gets
  // no clearance even if this is charted.
  auto verclr = attr_number(f, "VERCLR");
  if (bridge && opening) {
    // The closed clearance counts, because a bridge cannot be relied on to be open. The general
    // clearance stands in when it is missing, and the open one is told but not compared.
    c = attr_number(f, "VERCCL");
    if (!c) c = verclr;
    if (c) clear.push_back("Clearance when closed: " + H(*c) + D);
    if (auto op = attr_number(f, "VERCOP")) clear.push_back("When open: " + H(*op) + ".");
  } else if (cls == "CBLOHD" && attr_number(f, "VERCSA")) {
    // For a cable the safe clearance is checked, not the height of the wires. With 20 m safe and
    // wires at 25 m, a 22 m mast is too tall although it would not touch.
    c = attr_number(f, "VERCSA");
    clear.push_back("Safe clearance under it: " + H(*c) + D);
    if (verclr && *verclr > *c)
      clear.push_back("The wires are " + H(*verclr) +
                      " up; stay below the safe clearance, as electricity can jump to a mast that comes close.");
    else
      clear.push_back("Electricity can jump to a mast that comes close: stay below this.");
  } else if (cls == "PYLONS") {
  } else if (verclr) {
    c = verclr;
    clear.push_back("Clearance under it: " + H(*c) + D);
  } else if (cls == "CBLOHD") {
    for (auto* o : overhead) {
      // The comparison is by address, so a copy of f in the list would be taken for a neighbour.
      if (o == &f || o->class_acronym != "CBLOHD") continue;
      auto it = o->props.find("clr");
      if (it != o->props.end() && it->is_number()) {
        double v = it->get<double>();
        // Keeps the lowest neighbour, the cautious choice: 18 and 15 give 15. The borrowed value
        // then goes through the mast check like a charted one.
        if (!c || v < *c) c = v;
      }
    }
    if (c) clear.push_back("Clearance not charted on this one; the line beside it: " + H(*c) + D);
  }
  std::optional<std::string> width;
  if (auto h = attr_number(f, "HORCLR")) width = "Width of the opening: " + H(*h) + ".";
  std::optional<std::string> check;
  if (c && m > 0) {
    // A metre of margin is wanted before the mast is said to fit: under 12 m, a 10.5 m mast fits
    // with 1.5 m to spare, but one of 11.2 m does not.
    if (*c >= m + 1.0) {
      check = "Your mast (" + H(m) + ") fits, with " + H(*c - m) + " to spare.";
    } else if (opening) {
      // Tested before the two cases below, so an opening bridge gets this wording when the margin
      // is short as well as when the mast is too tall.
      check = "Too low for your mast (" + H(m) + ") unless it opens.", e.warning = true;
    } else if (*c >= m) {
      check = "Only " + H(*c - m) + " above your mast (" + H(m) + "): too close.", e.warning = true;
    } else {
      check = "Too low for your mast (" + H(m) + ").", e.warning = true;
    }
  } else if (!c && !bridge && cls != "PYLONS") {
    // Bridges have their own wording for this further down, and pylons have nothing to pass under.
    check = "Clearance unknown, keep clear.";
    // With no mast height set the line is still shown, but the entry is not flagged.
    e.warning = m > 0;
  }
  // For a bridge the clearance is the main message, so it goes into the callout with the mast
  // check, and the width stays an ordinary line. Other objects have everything in lines, clearance
  // first.
  if (bridge) {
    e.callout = clear;
    if (check) e.callout.push_back(*check);
    if (c && m <= 0) e.callout.push_back("Enter your mast height in Settings to check it fits.");
    // Looks at c and not at the callout, so a bridge with just its open clearance charted shows
    // that figure and this line.
    if (!c) e.callout.push_back("Clearance not charted for this bridge.");
    if (width) e.lines.push_back(*width);
  } else {
    e.lines = clear;
    if (width) e.lines.push_back(*width);
    if (check) e.lines.push_back(*check);
  }
  append(e.lines, note_lines(f));
  auto kind = prop_text(f, "kind");
  // Areas share one style, while lines are styled by kind. A point gets no swatch.
  if (f.shape == 2) {
    e.swatch = area_swatch(std::pair{std::string("#9ba1a8"), 1.0}, "#5d646c", {}, 1.2);
  } else if (f.shape == 1 && kind) {
    if (*kind == "cable") e.swatch = area_swatch({}, "#3d434a", {4, 2.5}, 1.6);
    else if (*kind == "pipe") e.swatch = area_swatch({}, "#3d434a", {}, 1.6);
    else if (*kind == "conveyor") e.swatch = area_swatch({}, "#3d434a", {3, 1.5}, 3.0);
    else if (*kind == "bridge") e.swatch = area_swatch({}, "#5d646c", {}, 3.0);
    // A kind not listed above leaves the swatch unset, so it has to be checked before its shape is
    // changed.
    if (e.swatch) e.swatch->shape = "line";
  }
  e.name = feature_name(f);
  return e;
}

}  // namespace navorin
