/*
 * Pins the exact bytes of both encoders, checks that damaged blobs are refused, and ends with
 * number formatting, bounds and gzip. Expected bytes are spelled out by hand through bytes(), so a
 * change of layout fails here even when encoder and decoder still agree with each other. Several
 * tile tests search for a byte run inside the tile instead of decoding it.
 */
#include "tiles/encoding.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tiles/mbtiles.h"

namespace navorin {
namespace {

// Takes ints so that values above 127 can be listed without a narrowing error for char.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

PieceFeature points(std::vector<TilePoint> pts, Properties props = {}) {
  return {std::move(props), TileShape{ShapeKind::points, {std::move(pts)}}};
}

TEST(PieceBlob, LayoutOfSmallCases) {
  EXPECT_EQ(encode_piece_blob({}), bytes({0}));
  ASSERT_TRUE(decode_piece_blob(bytes({0})));
  EXPECT_TRUE(decode_piece_blob(bytes({0}))->empty());
  EXPECT_FALSE(decode_piece_blob(""));
  // Int -1 → tag 2, zigzag 1; Bool true → tag 4; points (10,20), (11,18) → 2, 20, 40, 2, 3.
  std::string b = encode_piece_blob({points({{10, 20}, {11, 18}}, {{"a", std::int64_t{-1}}, {"b", true}})});
  // In order: one feature, two properties, each with key length, key, tag and value, then kind 0,
  // one part and two points.
  EXPECT_EQ(b, bytes({1, 2, 1, 'a', 2, 1, 1, 'b', 4, 0, 1, 2, 20, 40, 2, 3}));
}

TEST(PieceBlob, RoundTripOfEveryKind) {
  // INT64_MIN zigzags to all ones, the longest varint at ten bytes. points({}) holds one empty
  // part, the form the decoder returns for a points shape, so equality holds for it too.
  std::vector<PieceFeature> in{
      points({{-5, 4160}}, {{"s", std::string("Bouée ✓")}, {"n", -0.0}, {"i", std::int64_t{INT64_MIN}}, {"f", false}}),
      {{{"d", 12.5}}, TileShape{ShapeKind::lines, {{{0, 0}, {4096, -64}}, {{1, 1}, {2, 2}}}}},
      {{}, TileShape{ShapeKind::polygon, {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}}},
      points({})};
  auto out = decode_piece_blob(encode_piece_blob(in));
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, in);
  // -0.0 == 0.0 is true, so the comparison above can't see a lost sign.
  EXPECT_TRUE(std::signbit(std::get<double>((*out)[0].props[1].second)));
}

TEST(PieceBlob, DamagedBlobsDoNotDecode) {
  std::string good = encode_piece_blob({points({{10, 20}, {11, 18}})});
  EXPECT_FALSE(decode_piece_blob(good.substr(0, good.size() - 1)));  // last point cut off
  std::string bad_kind = good;
  // Bytes 0 and 1 are the feature count and a property count of 0, so byte 2 is the shape kind.
  bad_kind[2] = 3;
  EXPECT_FALSE(decode_piece_blob(bad_kind));
  EXPECT_FALSE(decode_piece_blob(bytes({1, 1, 1, 'k', 9})));              // value tag 9
  EXPECT_FALSE(decode_piece_blob(bytes({1, 1, 1, static_cast<char>(0xff), 4, 0, 1, 0})));  // key not UTF-8
  EXPECT_FALSE(decode_piece_blob(std::string(11, static_cast<char>(0x80))));  // varint over 10 bytes
  // Huge counts run out of data instead of reserving memory.
  EXPECT_FALSE(decode_piece_blob(bytes({0xff, 0xff, 0xff, 0xff, 0x0f})));
  // Running coordinate leaving 32 bits.
  std::string far = bytes({1, 0, 0, 1, 2});
  // The first x delta lands on INT32_MAX, which is still allowed; the second adds 1 and leaves the
  // range.
  append_varint(far, zigzag64(INT32_MAX));
  far.push_back(0);
  append_varint(far, zigzag64(1));
  far.push_back(0);
  EXPECT_FALSE(decode_piece_blob(far));
  // Two parts in a Points shape: only the first is kept.
  auto two = decode_piece_blob(bytes({1, 0, 0, 2, 1, 2, 2, 1, 4, 4}));
  ASSERT_TRUE(two);
  EXPECT_EQ((*two)[0].shape.parts, (std::vector<std::vector<TilePoint>>{{{1, 1}}}));
}

TEST(VectorTile, ExactBytes) {
  std::string tile = encode_vector_tile({{"x", {points({{10, 20}})}}});
  std::string feature = bytes({0x08, 0x01, 0x12, 0x00, 0x18, 0x01, 0x22, 0x03, 0x09, 0x14, 0x28});
  // 0x80 0x20 is 4096 as a varint: the low seven bits are 0 with the high bit set, then 4096 >> 7
  // = 32.
  std::string layer = bytes({0x78, 0x02, 0x0a, 0x01, 'x', 0x12, 0x0b}) + feature + bytes({0x28, 0x80, 0x20});
  EXPECT_EQ(tile, bytes({0x1a, static_cast<int>(layer.size())}) + layer);
  EXPECT_TRUE(encode_vector_tile({}).empty());
  EXPECT_TRUE(encode_vector_tile({{"empty", {}}}).empty());
}

TEST(VectorTile, PolygonCommandsAndInterning) {
  PieceFeature poly{{}, TileShape{ShapeKind::polygon, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}}};
  std::string tile = encode_vector_tile({{"p", {poly}}});
  // MoveTo(1) 0 0, LineTo(3) 20 0 0 20 19 0, ClosePath.
  EXPECT_NE(tile.find(bytes({0x22, 11, 9, 0, 0, 26, 20, 0, 0, 20, 19, 0, 15})), std::string::npos);
  Properties buoy{{"name", std::string("Buoy")}};
  std::string two = encode_vector_tile({{"a", {points({{1, 1}}, buoy), points({{2, 2}}, buoy)}}, {"b", {points({{3, 3}}, buoy)}}});
  // Shared key and value in layer a: both features tag (0, 0); layer b interns again.
  std::size_t count = 0;
  for (std::size_t at = two.find("name"); at != std::string::npos; at = two.find("name", at + 1)) ++count;
  EXPECT_EQ(count, 2u);
  std::string zeros = encode_vector_tile({{"z", {points({{1, 1}}, {{"v", 0.0}}), points({{1, 1}}, {{"v", -0.0}})}}});
  EXPECT_NE(zeros.find(bytes({0x12, 2, 0, 1})), std::string::npos);  // second feature uses value 1
  // A lone one-point line: the layer keeps its tables but loses the feature.
  PieceFeature dot{{{"k", true}}, TileShape{ShapeKind::lines, {{{5, 5}}}}};
  std::string lone = encode_vector_tile({{"l", {dot}}});
  EXPECT_EQ(lone.find(bytes({0x12, 0x0})), std::string::npos);
  // The key and value tables run straight into the extent tag 0x28, which shows that both outlive
  // the dropped feature.
  EXPECT_NE(lone.find(bytes({0x1a, 1, 'k', 0x22, 2, 0x38, 1, 0x28})), std::string::npos);
}

TEST(Numbers, PlainFormAndGzip) {
  struct C {
    double v;
    const char* text;
  } cases[] = {{5, "5"}, {0.5, "0.5"}, {-1.25, "-1.25"}, {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"},
               {-0.0, "0"}, {-76.4, "-76.4"}};
  for (const C& c : cases) EXPECT_EQ(plain_number(c.v), c.text);
  EXPECT_EQ(bounds_json(-180, -90, 180, 90).dump(), "[-180.0,-90.0,180.0,90.0]");
  // Infinity and NaN have no JSON form and come out as null.
  EXPECT_EQ(bounds_json(-180, -INFINITY, 180, NAN).dump(), "[-180.0,null,180.0,null]");
  // The string "5", null and true are skipped, not converted.
  EXPECT_EQ(json_numbers(nlohmann::json::parse(R"([2, "5", 10.5, null, -3, true])")), (std::vector<double>{2, 10.5, -3}));
  std::string data(10000, 'a');
  auto gz = gzip_compress(data);
  ASSERT_TRUE(gz);
  EXPECT_EQ(static_cast<unsigned char>((*gz)[0]), 0x1f);
  EXPECT_EQ(*navorin::gunzip(*gz), data);
}

}  // namespace
}  // namespace navorin
