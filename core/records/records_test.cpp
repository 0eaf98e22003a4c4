/*
 * Checks the record readers from text to struct: which fields fall back to defaults, which number
 * kinds and JSON forms are accepted, and what the error messages contain.
 */
#include <gtest/gtest.h>

#include "records/records.h"

using namespace navorin;

TEST(Records, MarkerDefaultsAndRefusals) {
  auto m = read_marker(R"({"lat": 1, "lon": 2, "at_unix": 3})");
  ASSERT_TRUE(m.ok()) << m.message();
  EXPECT_EQ(m->icon, "marker");
  EXPECT_EQ(m->name, "");
  EXPECT_TRUE(m->shown);
  EXPECT_EQ(m->at_unix, 3.0);

  // Each refused text is paired with a part of its message, so the test pins the reason and not
  // just the failure. null is refused for shown because a default applies only to an absent
  // member.
  struct Case { const char* text; const char* error_part; } refused[] = {
      {R"({"lat":1,"lon":2,"at_unix":3,"shown":null})", "expected a boolean"},
      {R"({"lat":1,"lon":2})", "missing field `at_unix`"},
      {R"({"lat":1,"lat":1,"lon":2,"at_unix":3})", "duplicate field `lat`"},
      {R"([1,2])", "struct Marker with 6 elements"},
      {R"([1,2,3,"a","b",true,7])", "struct Marker with 6 elements"},
      {R"("x")", "struct Marker"},
  };
  for (auto& c : refused) {
    auto r = read_marker(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_NE(r.message().find(c.error_part), std::string::npos) << c.text << " -> " << r.message();
  }
  // Four items fill lat, lon, at_unix and icon; name and shown keep their defaults.
  auto arr = read_marker(R"([1,2,3,"anchor"])");
  ASSERT_TRUE(arr.ok());
  EXPECT_EQ(arr->icon, "anchor");
  EXPECT_TRUE(arr->shown);
  auto extra = read_marker(R"({"lat":1,"lon":2,"at_unix":3,"other":{"deep":[1,2]},"other":1})");
  EXPECT_TRUE(extra.ok());
}

TEST(Records, NoteNumberKinds) {
  // 5.0 is written as a float, so the integer field run_unix refuses it, while got_unix takes the
  // integer 7 as a double.
  EXPECT_FALSE(read_note(R"({"file":"a","run_unix":5.0,"got_unix":7})").ok());
  auto n = read_note(R"({"file":"a","run_unix":5,"got_unix":7})");
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n->run_unix, 5);
  EXPECT_EQ(n->got_unix, 7.0);
  EXPECT_NE(read_note("{}").message().find("missing field"), std::string::npos);
  EXPECT_NE(read_note("[\"a\",1]").message().find("struct Note with 3 elements"), std::string::npos);
  auto list = read_notes(R"([{"file":"a","run_unix":1,"got_unix":2},["b",3,4.5]])");
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].file, "b");
}

TEST(Records, AnchorForms) {
  auto a = read_anchor("[51.5, -0.1, 20]");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->lat, 51.5);
  EXPECT_EQ(a->lon, -0.1);
  EXPECT_EQ(a->since, 20.0);
  EXPECT_NE(read_anchor("[51.5, -0.1]").message().find("struct Anchor with 3 elements"), std::string::npos);
  // A second value after the first is refused, but white space around the one value is not.
  EXPECT_FALSE(read_anchor(R"({"lat":1,"lon":2,"since":3} {})").ok());
  EXPECT_TRUE(read_anchor(" {\"lat\":1,\"lon\":2,\"since\":3} \n").ok());
}

TEST(Records, LsblkAndBlocks) {
  auto empty = read_lsblk("{}");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->blockdevices.empty());
  auto l = read_lsblk(R"({"blockdevices":[
    {"path":"/dev/sda","pkname":null,"label":null,"size":"512","fstype":null,"mountpoint":null,
     "tran":"usb","type":"disk","children":[{"path":"/dev/sda1","size":512,"type":"part"}]}]})");
  ASSERT_TRUE(l.ok()) << l.message();
  auto& d = l->blockdevices.at(0);
  EXPECT_TRUE(d.size->is_string());
  EXPECT_TRUE(d.children.at(0).size->is_number());
  EXPECT_FALSE(d.pkname);
  // Eight items are the fewest a Block array may hold, so leaving out children works here, and the
  // single item further down is refused.
  auto arr = read_lsblk(R"([[["/dev/sdb",null,null,1,null,null,null,"disk"]]])");
  ASSERT_TRUE(arr.ok()) << arr.message();
  EXPECT_EQ(*arr->blockdevices.at(0).path, "/dev/sdb");
  EXPECT_NE(read_lsblk(R"([[["/dev/sdb"]]])").message().find("struct Block with 9 elements"), std::string::npos);
  EXPECT_NE(read_lsblk("3").message().find("struct Lsblk"), std::string::npos);
}

TEST(Records, SignalkTokenFile) {
  auto t = read_signalk_tokens(R"({"version":2,"tokens":{"a":"1","a":"2"}})");
  ASSERT_TRUE(t.ok());
  // A repeated key inside a map keeps its last value, though a repeated field of the record would
  // be an error.
  EXPECT_EQ(t->tokens.at("a"), "2");
  EXPECT_TRUE(t->requests.empty());
  EXPECT_TRUE(read_signalk_tokens("[]").ok());
  EXPECT_NE(read_signalk_tokens("true").message().find("struct File"), std::string::npos);
  EXPECT_FALSE(read_signalk_tokens(R"({"tokens":{"a":1}})").ok());
}

TEST(Records, DeepNestingIsRefusedNotACrash) {
  // With 100000 open brackets the parser's limit of 128 must stop it before recursion over the
  // tree could exhaust the stack.
  std::string deep(100000, '[');
  EXPECT_FALSE(read_lsblk(deep).ok());
  EXPECT_FALSE(read_marker("").ok());
}
