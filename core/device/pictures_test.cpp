#include "device/pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

TEST(Pictures, KeptByContent) {
  EXPECT_EQ(fnv1a64("abc"), 0xe71fa2190541574bull);
  char t[] = "/tmp/navorin-pictures-XXXXXX";
  ASSERT_TRUE(::mkdtemp(t));
  const fs::path dir = t;
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";
  const std::string folder = (dir / "settings" / "pictures").string();
  auto a = keep_picture(put("a.png", png), folder);
  auto b = keep_picture(put("b.jpg", png), folder);  // a PNG named .jpg is still a PNG
  ASSERT_TRUE(a && b) << a.message();
  EXPECT_EQ(a.value(), b.value());
  EXPECT_EQ(a.value().size(), 20u);
  EXPECT_EQ(a.value().substr(16), ".png");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
  auto jpeg = keep_picture(put("photo.jpeg", "\xFF\xD8\xFF"), folder);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg.value().substr(16), ".jpg");

  struct Case { std::string file, bytes, reason; } cases[] = {
      {"picture.png", "just some text", "it isn't a PNG or JPEG picture"},
      {"short.jpg", "\xFF\xD8", "it isn't a PNG or JPEG picture"},
  };
  for (const auto& c : cases) EXPECT_EQ(keep_picture(put(c.file, c.bytes), folder).message(), c.reason) << c.file;
  EXPECT_EQ(keep_picture((dir / "missing.png").string(), folder).message(), "the file can't be opened");
  EXPECT_EQ(keep_picture(dir.string(), folder).message(), "the file can't be read");

  std::string big = png + std::string(kPictureLimit - png.size(), 'x');
  EXPECT_TRUE(keep_picture(put("big.png", big), folder));
  EXPECT_EQ(keep_picture(put("bigger.png", big + "x"), folder).message(), "it's larger than 25 MB");

  put("file", "x");
  auto blocked = keep_picture(put("c.png", png + "c"), (dir / "file" / "pictures").string());
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.message().rfind("it can't be kept (", 0), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace navorin::device
