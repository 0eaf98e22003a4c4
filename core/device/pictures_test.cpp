/*
 * Checks that keep_picture names a copy by its content, finds copies kept under the older 16-digit
 * names, and reads nothing but ordinary files. The tests work on real files in a temporary folder:
 * they write a source, keep it, then look at the returned name and at what the pictures folder
 * holds. The fixture's tests plant files in that folder before the call, to act as pictures kept
 * earlier. The FIFO test runs a helper thread so that a blocking open can't hang it.
 */
#include "device/pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

TEST(Pictures, KeptByContent) {
  // Pins the old hash to a known value. If it changed, pictures kept under 16-digit names would no
  // longer be recognised.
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
  // 64 hexadecimal digits and the four characters of ".png" make 68.
  EXPECT_EQ(a.value().size(), 68u);
  EXPECT_EQ(a.value().substr(64), ".png");
  // Two sources with the same bytes leave one file, and no ".part" file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
  // The three opening bytes are all that marks a JPEG; nothing after them is checked.
  auto jpeg = keep_picture(put("photo.jpeg", "\xFF\xD8\xFF"), folder);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg.value().substr(64), ".jpg");

  struct Case { std::string file, bytes, reason; } cases[] = {
      {"picture.png", "just some text", "it isn't a PNG or JPEG picture"},
      {"short.jpg", "\xFF\xD8", "it isn't a PNG or JPEG picture"},
  };
  for (const auto& c : cases) EXPECT_EQ(keep_picture(put(c.file, c.bytes), folder).message(), c.reason) << c.file;
  EXPECT_EQ(keep_picture((dir / "missing.png").string(), folder).message(), "the file can't be opened");
  // A folder can be opened for reading, so it is the file type check after the open that refuses
  // it.
  EXPECT_EQ(keep_picture(dir.string(), folder).message(), "it isn't an ordinary file");

  // Filled up to exactly kPictureLimit bytes, which is still accepted; one byte more is refused.
  std::string big = png + std::string(kPictureLimit - png.size(), 'x');
  EXPECT_TRUE(keep_picture(put("big.png", big), folder));
  EXPECT_EQ(keep_picture(put("bigger.png", big + "x"), folder).message(), "it's larger than 25 MB");

  // A plain file stands where a parent folder is needed, so creating the pictures folder fails.
  // Only the start of the message is compared, since the rest is the system's own wording.
  put("file", "x");
  auto blocked = keep_picture(put("c.png", png + "c"), (dir / "file" / "pictures").string());
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.message().rfind("it can't be kept (", 0), 0u);
  fs::remove_all(dir);
}

// Gives each test an empty pictures folder that exists from the start, so that files can be
// planted in it before keep_picture runs.
class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/navorin-pictures-XXXXXX";
    ASSERT_TRUE(::mkdtemp(t));
    dir_ = t;
    folder_ = (dir_ / "pictures").string();
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  // Reads a kept file back whole; a missing one gives an empty string.
  std::string kept(const std::string& name) {
    std::ifstream f(fs::path(folder_) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  fs::path dir_;
  std::string folder_;
};

// sha256sum of the bytes FF D8 FF "jpeg".
constexpr const char* kJpegDigest = "8114277dc6d0c6b0b2bb57b7d0fc6b86109a644c043f442ed41a8956fe380f29";

TEST_F(PictureFiles, NamedBySha256SoAnOldHashNameHeldByAnotherPictureIsNotTaken) {
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The escape ends at 'j', which isn't a hexadecimal digit. The literal below has to be split
  // because its next letter, 'a', is one.
  const std::string jpeg = "\xFF\xD8\xFFjpeg";
  char old[17];
  std::snprintf(old, sizeof old, "%016llx", static_cast<unsigned long long>(fnv1a64(jpeg)));
  // Another picture that the old 64-bit hash gave the same name (a collision), kept earlier.
  const std::string other = "\xFF\xD8\xFF" "another picture";
  // Puts different bytes under the name that the old hash gives for jpeg. keep_picture must
  // compare contents, see the difference and use the SHA-256 name.
  std::ofstream(fs::path(folder_) / (std::string(old) + ".jpg"), std::ios::binary) << other;
  auto r = keep_picture(put("photo.jpeg", jpeg), folder_);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r.value(), std::string(kJpegDigest) + ".jpg");
  EXPECT_EQ(kept(r.value()), jpeg);
  EXPECT_EQ(kept(std::string(old) + ".jpg"), other);  // the earlier picture is left as it was
}

TEST_F(PictureFiles, APictureKeptEarlierUnderItsOldNameKeepsIt) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "kept by an earlier version";
  char old[17];
  std::snprintf(old, sizeof old, "%016llx", static_cast<unsigned long long>(fnv1a64(png)));
  std::ofstream(fs::path(folder_) / (std::string(old) + ".png"), std::ios::binary) << png;
  auto r = keep_picture(put("again.png", png), folder_);
  ASSERT_TRUE(r) << r.message();
  // The old name comes back and the folder still holds one file, so no second copy was made under
  // the new name.
  EXPECT_EQ(r.value(), std::string(old) + ".png");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator{}), 1);
}

TEST_F(PictureFiles, OnlyOrdinaryFilesAreRead) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
  const auto fifo = dir_ / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Should the open wait for a writer, this opens the other end after 5 s so the test ends.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread rescue([&] {
    std::unique_lock l(m);
    // The condition is tested under the lock before waiting, so a finish signalled early isn't
    // missed. False means that 5 s passed with done still unset.
    if (!cv.wait_for(l, std::chrono::seconds(5), [&] { return done; })) {
      const int w = ::open(fifo.c_str(), O_WRONLY);
      if (w >= 0) ::close(w);
    }
  });
  auto r = keep_picture(fifo.string(), folder_);
  {
    std::lock_guard l(m);
    done = true;
  }
  cv.notify_all();
  // Joined before the test can end, because destroying a thread that is still joinable terminates
  // the program.
  rescue.join();
  EXPECT_EQ(r.message(), "it isn't an ordinary file");

  // The link leads to a real PNG and is refused all the same. The last check keeps that PNG by its
  // own path, which shows that the link was the reason.
  fs::create_symlink(put("real.png", png), dir_ / "link.png");
  EXPECT_EQ(keep_picture((dir_ / "link.png").string(), folder_).message(), "it isn't an ordinary file");
  EXPECT_EQ(keep_picture("/dev/zero", folder_).message(), "it isn't an ordinary file");
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_TRUE(keep_picture((dir_ / "real.png").string(), folder_));
}

}  // namespace
}  // namespace navorin::device
