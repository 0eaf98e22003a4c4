/*
 * Checks the GPX writer, reader, time conversion, byte decoding and text wrapper against exact
 * expected values. Reader tests feed a literal document through one of two helpers: one turns a
 * parse failure into a test failure and hands on the document, the other turns the result into its
 * error text. Writer tests build a document in memory and compare the output, in whole or by
 * fragments, so a change of layout or rounding shows up here. One test joins both ends by writing
 * a document and reading it back. The tests share no state and can run in any order.
 */
#include "routes/gpx.h"

#include <gtest/gtest.h>

#include <chrono>

namespace navorin::routes {
namespace {

// A failed parse is recorded without stopping the test, and an empty document comes back. Callers
// therefore assert the size or use at(0) where a missing point should end the test.
GpxDocument parse_ok(std::string_view text) {
  auto r = parse_gpx(text);
  if (auto* e = std::get_if<GpxError>(&r)) ADD_FAILURE() << e->text();
  return std::holds_alternative<GpxDocument>(r) ? std::get<GpxDocument>(r) : GpxDocument{};
}
// Input that unexpectedly parses yields "parsed", which matches no expected error, so the
// comparison fails with a readable message.
std::string parse_error(std::string_view text) {
  auto r = parse_gpx(text);
  if (auto* e = std::get_if<GpxError>(&r)) return e->text();
  return "parsed";
}
// The five empty braces are the time and the four texts, all absent.
GpxPoint pt(double lat, double lon) { return GpxPoint{lat, lon, {}, {}, {}, {}, {}}; }

TEST(GpxWriter, WorkedExample) {
  GpxDocument d;
  d.name = "Trip & back";
  d.time = 1700000000;
  GpxPoint w = pt(47.6062095, -122.3320708);
  w.name = "Dock";
  w.sym = "Anchor";
  d.waypoints.push_back(w);
  d.routes.push_back(GpxRoute{"Out", {}, {pt(47.6, -122.3), pt(47.7, -122.4)}});
  // The whole text is compared, so indentation, element order and seven-decimal positions are all
  // part of the contract. The waypoint has children and gets an end tag; the route points have
  // none and close themselves.
  EXPECT_EQ(write_gpx(d),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"Tidelark Navorin\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
            "  <metadata><name>Trip &amp; back</name><time>2023-11-14T22:13:20Z</time></metadata>\n"
            "  <wpt lat=\"47.6062095\" lon=\"-122.3320708\">\n"
            "    <name>Dock</name>\n"
            "    <sym>Anchor</sym>\n"
            "  </wpt>\n"
            "  <rte>\n"
            "    <name>Out</name>\n"
            "    <rtept lat=\"47.6000000\" lon=\"-122.3000000\"/>\n"
            "    <rtept lat=\"47.7000000\" lon=\"-122.4000000\"/>\n"
            "  </rte>\n"
            "</gpx>\n");
}

TEST(GpxWriter, EdgeCases) {
  GpxDocument d;
  // With neither name nor time the metadata element is left out altogether.
  EXPECT_EQ(write_gpx(d).find("metadata"), std::string::npos);
  // At seven decimals 12.345678951 rounds up to 12.3456790, and negative zero keeps its sign.
  GpxPoint p = pt(-0.0, 12.345678951);
  // An infinite time has no written form, so it is dropped and the waypoint closes itself as if no
  // time were set.
  p.time = std::numeric_limits<double>::infinity();
  d.waypoints.push_back(p);
  // Both segments are empty and leave no trkseg behind, yet the track itself survives with its
  // name.
  d.tracks.push_back(GpxTrack{"T", {}, {{}, {}}});
  auto text = write_gpx(d);
  EXPECT_NE(text.find("<wpt lat=\"-0.0000000\" lon=\"12.3456790\"/>"), std::string::npos);
  EXPECT_NE(text.find("  <trk>\n    <name>T</name>\n  </trk>\n"), std::string::npos);
  // Tab and newline stay, while carriage return, form feed and U+0085 (the bytes C2 85) vanish.
  // The double quote is escaped, the apostrophe is not.
  EXPECT_EQ(xml_escape("a<b>&\"'\t\n\r\f\xC2\x85z"), "a&lt;b&gt;&amp;&quot;'\t\nz");
  // Halves round away from zero: 1700000000.5 goes up to second 21, and -0.5 goes down to -1, the
  // last second of 1969.
  EXPECT_EQ(*format_gpx_time(1700000000.5), "2023-11-14T22:13:21Z");
  EXPECT_EQ(*format_gpx_time(-0.5), "1969-12-31T23:59:59Z");
  EXPECT_FALSE(format_gpx_time(1e13));
  // The schema's longitudes stop short of 180: that meridian is written as -180.
  GpxDocument edge;
  // The test for 180 has to look at the rounded value: 179.99999996 becomes 180.0000000 at seven
  // decimals and so turns into -180, while 179.9999999 is still below and stays.
  edge.waypoints = {pt(0, 180), pt(1, 179.99999996), pt(2, 179.9999999), pt(3, -180)};
  auto e = write_gpx(edge);
  EXPECT_NE(e.find("<wpt lat=\"0.0000000\" lon=\"-180.0000000\"/>"), std::string::npos) << e;
  EXPECT_NE(e.find("<wpt lat=\"1.0000000\" lon=\"-180.0000000\"/>"), std::string::npos) << e;
  EXPECT_NE(e.find("<wpt lat=\"2.0000000\" lon=\"179.9999999\"/>"), std::string::npos) << e;
  EXPECT_NE(e.find("<wpt lat=\"3.0000000\" lon=\"-180.0000000\"/>"), std::string::npos) << e;
}

TEST(GpxTime, Parsing) {
  // A day past the month's end rolls over: 2024 is a leap year, so February 30 is one day after
  // the 29th, March 1.
  EXPECT_EQ(*parse_gpx_time("2024-02-30T12:00:00Z"), *parse_gpx_time("2024-03-01T12:00:00Z"));
  // A space may replace the T, seconds may be missing, and a time without a zone counts as UTC.
  EXPECT_EQ(*parse_gpx_time("2024-01-05 10:00"), *parse_gpx_time("2024-01-05T10:00:00Z"));
  // The offset is subtracted, so 10:00 at -0500 is 15:00 UTC; its colon is optional.
  EXPECT_EQ(*parse_gpx_time("2024-01-05T10:00:00-0500"), *parse_gpx_time("2024-01-05T15:00:00Z"));
  EXPECT_DOUBLE_EQ(*parse_gpx_time("2024-01-05T10:00:00.25+02:00"), *parse_gpx_time("2024-01-05T08:00:00Z") + 0.25);
  EXPECT_EQ(*parse_gpx_time("2023-11-14T22:13:20Z"), 1700000000);
  // Out-of-range months, hours and seconds are refused, unlike the day above. So are a date
  // without a time, a fourth time field and an empty month.
  for (auto bad : {"2024-01-05", "2024-01-05T25:00:00Z", "2024-13-01T00:00Z", "2024-01-05T10:00:00:00Z",
                   "2024-01-05T10:00:61Z", "2024--05T10:00Z", "x"})
    EXPECT_FALSE(parse_gpx_time(bad)) << bad;
}

TEST(GpxReader, ReadsWhatItWrites) {
  // Equality after the round trip needs values the writer keeps exactly: at most seven decimals,
  // whole seconds, texts without outer spaces and no empty segments.
  GpxDocument d;
  d.name = "N <&>";
  d.time = 1700000000;
  GpxPoint w = pt(47.6062095, -122.3320708);
  w.time = 1700000001;
  w.name = "A";
  w.desc = "d";
  w.sym = "s";
  w.type = "t";
  d.waypoints = {w, pt(-90, -180)};  // 180 itself is written as -180 (see the writer's edge cases)
  d.routes.push_back(GpxRoute{"R", "rd", {pt(1, 2), pt(3, 4)}});
  // A route with no name and no points must still come back, in contrast to an empty track
  // segment.
  d.routes.push_back(GpxRoute{});
  d.tracks.push_back(GpxTrack{"T", {}, {{pt(5, 6)}, {pt(7, 8), w}}});
  EXPECT_EQ(parse_ok(write_gpx(d)), d);
}

TEST(GpxReader, LenientRules) {
  // Elements match by local name whatever the prefix or namespace, and texts are trimmed.
  auto d = parse_ok(R"(<g:gpx xmlns:g="x"><g:wpt lat="1" lon="2"><g:name> A </g:name></g:wpt></g:gpx>)");
  ASSERT_EQ(d.waypoints.size(), 1u);
  EXPECT_EQ(*d.waypoints[0].name, "A");
  d = parse_ok(R"(<gpx version="1.0" xmlns="http://www.topografix.com/GPX/1/0"><time>2020-01-01T00:00:00Z</time>
    <wpt lat="95" lon="1"><name>x</name></wpt><wpt lat="1"><name>y</name></wpt>
    <wpt lat=" 47.5 " lon="1e1"><name>   </name></wpt>
    <rte><wpt lat="1" lon="1"/><rtept lat="1" lon="1"><extensions><rtept lat="2" lon="2"/></extensions></rtept></rte>
    <trk><trkseg></trkseg><trkseg><trkpt lat="1" lon="1"/></trkseg></trk></gpx>)");
  // A time directly under the root is not taken as the document's; further down, the same element
  // inside metadata is.
  EXPECT_FALSE(d.time);
  // Latitude 95 and the missing longitude each drop their waypoint, and the wpt inside the route
  // does not leak into this list.
  ASSERT_EQ(d.waypoints.size(), 1u);
  EXPECT_EQ(d.waypoints[0].lat, 47.5);
  EXPECT_EQ(d.waypoints[0].lon, 10);
  // A text of white space alone counts as absent, not as empty.
  EXPECT_FALSE(d.waypoints[0].name);
  ASSERT_EQ(d.routes.size(), 1u);
  // Neither the wpt in the route nor the rtept nested in extensions counts as a route point.
  EXPECT_EQ(d.routes[0].points.size(), 1u);
  ASSERT_EQ(d.tracks.size(), 1u);
  EXPECT_EQ(d.tracks[0].segments.size(), 1u);
  d = parse_ok("<gpx><wpt lat='1' lon='2'><name>" + std::string(1500, 'n') + "</name></wpt><metadata><time>2023-11-14T22:13:20Z</time></metadata></gpx>");
  EXPECT_EQ(d.waypoints[0].name->size(), 1000u);
  EXPECT_EQ(*d.time, 1700000000);
  // Character references and the predefined &lt; are resolved, an unknown entity adds nothing,
  // CDATA is taken literally and CR LF becomes one newline.
  d = parse_ok("<gpx><wpt lat='1' lon='2'><name>a&#x41;&#66;&lt;&unknown;<![CDATA[<&>]]>\r\nb</name></wpt></gpx>");
  EXPECT_EQ(*d.waypoints[0].name, "aAB<<&>\nb");
  EXPECT_EQ(parse_ok("<gpx/>"), GpxDocument{});
}

// Hostile and broken inputs: each gives its error quickly, never a hang or a crash.
TEST(GpxReader, HostileInputs) {
  // Each level refers ten times to the one below, so a full expansion of lol9 would give a billion
  // copies of "lol".
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  for (int i = 1; i < 10; ++i)
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + [&] {
      std::string s;
      for (int k = 0; k < 10; ++k) s += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
      return s;
    }() + "\">";
  laughs += "]><gpx><wpt lat='1' lon='2'><name>&lol9;x</name></wpt></gpx>";
  // The elements are never closed, so the depth error shows that reading stopped at the limit and
  // not at the end of the text.
  std::string deep = "<gpx>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string big_text = "<gpx><wpt lat='1' lon='2'><name>" + std::string(100u << 20, 'x') + "</name></wpt></gpx>";
  struct Case {
    std::string name, text, error;
  };
  std::vector<Case> cases = {
      {"empty", "", "not a GPX file"},
      {"white space", " \n\t ", "not a GPX file"},
      {"kml", "<kml><wpt lat='1' lon='2'/></kml>", "not a GPX file"},
      {"deep nesting", deep, "not readable as XML: line 1: elements nest deeper than 256"},
      {"truncated", "<gpx><wpt lat='1' lon='2'>", "not readable as XML: line 1: the text ends inside element wpt"},
      {"open wpt", "<gpx><wpt lat='1' lon='2'></gpx>", "not readable as XML: line 1: end tag gpx does not match start tag wpt"},
      {"truncated tag", "<gpx><wpt lat='1", "not readable as XML: line 1: the text ends inside the value of attribute lat"},
      {"bad amp", "<gpx>a & b</gpx>", "not readable as XML: line 1: '&' that starts no reference"},
      {"two roots", "<gpx/><gpx/>", "not readable as XML: line 1: a second root element"},
      {"not utf-8", "<gpx>\xFF</gpx>", "not readable as XML: the text is not valid UTF-8"},
      {"lt in attr", "<gpx a='<'/>", "not readable as XML: line 1: '<' in the value of attribute a"},
      {"line numbers", "<gpx>\n\n</rte>", "not readable as XML: line 3: end tag rte does not match start tag gpx"},
  };
  for (auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.name;
  // Entities are never expanded: the billion laughs add nothing.
  auto d = parse_ok(laughs);
  EXPECT_EQ(*d.waypoints.at(0).name, "x");
  // A 100 MB text is read and cut to its first 1000 characters (its speed is the import
  // benchmark's to measure).
  d = parse_ok(big_text);
  EXPECT_EQ(d.waypoints.at(0).name->size(), 1000u);
  // Points out of range and wrong namespaces.
  d = parse_ok("<gpx xmlns='urn:wrong'><wpt lat='NaN' lon='1'/><wpt lat='inf' lon='1'/><wpt lat='1' lon='-180.0001'/>"
               "<wpt lat='-90' lon='-180'/></gpx>");
  // Only the last waypoint remains: the limits -90 and -180 are themselves valid, while NaN,
  // infinity and -180.0001 are not.
  EXPECT_EQ(d.waypoints.size(), 1u);
}

// A repeated attribute is passed over and the first of its name counts, whether a tag has a
// few attributes or eighty thousand (sorted then, so the check grows as n log n).
TEST(GpxReader, RepeatedAttributes) {
  struct Case {
    std::size_t filler;
    std::string tail;
    double lat, lon;
  } cases[] = {{0, "lat='1' lat='2' lon='3'", 1, 3}, {40, "lat='1' lat='2' lon='3'", 1, 3},
               {40, "lon='4' lat='5' lon='6' lat='7'", 5, 4}, {80000, "lat='8' lon='9' lat='95'", 8, 9}};
  for (auto& c : cases) {
    std::string tag = "<gpx><wpt";
    // The filler repeats names too: 40 attributes use a0 to a20, then start again at a0. In the
    // last case the later lat='95' would drop the point if it replaced the first.
    for (std::size_t i = 0; i < c.filler; ++i) tag += " a" + std::to_string(i % (c.filler / 2 + 1)) + "='x'";
    auto d = parse_ok(tag + " " + c.tail + "/></gpx>");
    ASSERT_EQ(d.waypoints.size(), 1u) << c.filler << " " << c.tail;
    EXPECT_EQ(d.waypoints[0].lat, c.lat) << c.filler;
    EXPECT_EQ(d.waypoints[0].lon, c.lon) << c.filler;
  }
  XmlAttribute seen[3];
  struct Keep : XmlEvents {
    XmlAttribute* out;
    void start(std::string_view, const std::vector<XmlAttribute>& attrs, bool) override {
      // Keeps the last three attributes. The subtraction is unsigned, so an element needs at least
      // three; the one read here has 33.
      for (std::size_t i = 0; i < 3; ++i) out[i] = attrs[attrs.size() - 3 + i];
    }
    void end(std::string_view) override {}
    void text(std::string_view) override {}
  } keep;
  keep.out = seen;
  std::string many = "<a";
  for (int i = 0; i < 30; ++i) many += " b" + std::to_string(i) + "='1'";
  // An empty result means success, so a repeated attribute is flagged but is no XML fault. The
  // names are views that own nothing, so just the flags are examined afterwards.
  EXPECT_FALSE(read_xml(many + " b7='2' x:b7='3' c='4'/>", keep));
  EXPECT_TRUE(seen[0].faulty);
  EXPECT_FALSE(seen[1].faulty);  // another name: prefixes count here
  EXPECT_FALSE(seen[2].faulty);
}

// A document over the point limit is refused while reading; points left out (bad positions)
// do not count.
TEST(GpxReader, PointLimit) {
  // Four points are written, but latitude 99 is left out, so three count, one of each kind. A
  // limit of 3 is therefore met exactly and 2 is exceeded.
  const std::string three = "<gpx><wpt lat='1' lon='1'/><wpt lat='99' lon='1'/><rte><rtept lat='1' lon='1'/></rte>"
                            "<trk><trkseg><trkpt lat='1' lon='1'/></trkseg></trk></gpx>";
  EXPECT_EQ(parse_ok(three).waypoints.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<GpxDocument>(parse_gpx(three, 3)));
  auto r = parse_gpx(three, 2);
  ASSERT_TRUE(std::holds_alternative<GpxError>(r));
  EXPECT_EQ(std::get<GpxError>(r).text(), "it holds more than 2 points");
  // The stray x follows the point that breaks the limit, so reading has ended before reaching it
  // and the answer is the same.
  EXPECT_EQ(std::get<GpxError>(parse_gpx(three + "x", 2)).text(), "it holds more than 2 points");
  EXPECT_EQ((GpxError{GpxError::TooManyPoints, {}, kGpxImportPointLimit}.text()), "it holds more than 1,000,000 points");
  // With 8-byte pointers this is 16 bytes of position, 16 of optional time and four text pointers
  // of 8 each.
  static_assert(sizeof(GpxPoint) <= 64);
}

// Bytes from outside become UTF-8: UTF-16 by its byte-order mark, ISO-8859-1 and Windows-1252 by
// the declaration, else bad bytes replaced.
TEST(GpxDecoding, Utf16AndReplacement) {
  // Inputs with zero bytes are built with an explicit length, since a plain literal would end at
  // the first zero. The pair D834 DD1E combines to U+1D11E. Byte 92 shows the two declared
  // encodings apart: U+0092 in ISO-8859-1, U+2019 in Windows-1252.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain <gpx/>", "plain <gpx/>"},
      {"Caf\xE9", "Caf\uFFFD"},
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // the UTF-8 mark is the XML reader's to pass over
      {std::string("\xFF\xFEx\0\xE9\0", 6), "x\u00e9"},
      {std::string("\xFE\xFF\0x\xD8\x34\xDD\x1E", 8), "x\U0001D11E"},
      {std::string("\xFE\xFF\xDD\x1E\0x", 6), "\uFFFDx"},  // a low half alone
      {std::string("\xFF\xFEx\0y", 5), "x\uFFFD"},         // an odd byte at the end
      {"\xFF\xFE", ""},
      // A declared single-byte encoding is honoured; any other name is read as UTF-8.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>caf\xE9 \xC5lesund \x92</n>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>caf\u00e9 \u00c5lesund \u0092</n>"},
      {"<?xml version='1.0' encoding = 'latin1' ?>\xE9", "<?xml version='1.0' encoding = 'latin1' ?>\u00e9"},
      {"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\x80\x92\xE9\x9D",
       "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\u20ac\u2019\u00e9\u009d"},
      {"<?xml version=\"1.0\" encoding=\"cp1252\"?>\x93x\x94", "<?xml version=\"1.0\" encoding=\"cp1252\"?>\u201cx\u201d"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>caf\xE9", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>caf\uFFFD"},
      {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?>\xE9", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>\uFFFD"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xC3\xA9",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\u00e9"},  // the mark outranks it
      {"<gpx>caf\xE9 encoding=\"ISO-8859-1\"?>", "<gpx>caf\uFFFD encoding=\"ISO-8859-1\"?>"},  // not a declaration
  };
  for (auto& c : cases) EXPECT_EQ(decode_gpx_bytes(c.in), c.out) << c.in;
}

// A point's text compares as the optional text it stands for, absent equal to absent from
// either side (std::optional's own operators would call them unequal).
TEST(GpxText, ComparesLikeAnOptionalText) {
  const std::optional<std::string> none, a = "a";
  EXPECT_TRUE(GpxText() == none);
  // With the optional on the left, C++20 tries GpxText's own operator with its operands swapped,
  // so one overload serves both directions.
  EXPECT_TRUE(none == GpxText());
  EXPECT_TRUE(GpxText("a") == a);
  EXPECT_TRUE(a == GpxText("a"));
  EXPECT_FALSE(GpxText() == a);
  EXPECT_FALSE(a == GpxText());
  EXPECT_FALSE(GpxText("a") == none);
  EXPECT_TRUE(GpxText() == std::nullopt);
  EXPECT_TRUE(GpxText("a") == "a");
  EXPECT_TRUE(GpxText("a") == std::string("a"));
  EXPECT_FALSE(GpxText("") == "a");
  EXPECT_EQ(GpxText(a).optional(), a);
  GpxText copy = GpxText("b");
  GpxText other = copy;
  *other = "c";
  EXPECT_EQ(*copy, "b");  // copies own their text
}

}  // namespace
}  // namespace navorin::routes
