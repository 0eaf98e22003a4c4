/*
 * Exercises the token store against real files, each test in a temporary folder of its own. The
 * usual course is to load a store for a settings path, change it through the setters, then compare
 * the file's text or load it again as a new process would. Several tests delete the file and check
 * whether it comes back, which reveals any write that shouldn't have happened. The settings file
 * itself is never created, since loading only uses its folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/base.h"
#include "connections/connections.h"

namespace navorin::connections {
namespace {

using Json = nlohmann::json;

struct TempDir {
  TempDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable string and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "navorin-tokens-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

std::string text_of(const std::string& path) {
  auto t = read_file(path);
  // The marker keeps a missing file apart from an empty one, which is among the malformed cases
  // below.
  return t ? *t : std::string("<missing>");
}

unsigned mode_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  // The mask leaves the permission bits and drops the file type; a failed stat gives 0, which
  // can't pass for 0600.
  return st.st_mode & 0777;
}

TEST(SignalkTokens, RoundTripAndPrivateFile) {
  TempDir dir;
  auto store = load_signalk_tokens(dir.file("settings.db"));
  ASSERT_TRUE(store.path);
  EXPECT_EQ(*store.path, dir.file("signalk-tokens.json"));
  EXPECT_TRUE(store.tokens.empty());
  // Added in the order zeta, alpha, yet expected sorted in the file. The quote in the token must
  // be escaped, while the slash stays as it is.
  set_token(store, "zeta", "tok\"en/2");
  set_token(store, "alpha", "t1");
  set_request(store, "alpha", "/signalk/v1/requests/1");
  EXPECT_EQ(text_of(*store.path),
            "{\n"
            "  \"tokens\": {\n"
            "    \"alpha\": \"t1\",\n"
            "    \"zeta\": \"tok\\\"en/2\"\n"
            "  },\n"
            "  \"requests\": {\n"
            "    \"alpha\": \"/signalk/v1/requests/1\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(mode_of(*store.path), 0600u);
  auto again = load_signalk_tokens(dir.file("settings.db"));
  EXPECT_EQ(again.tokens, store.tokens);
  EXPECT_EQ(again.requests, store.requests);
  EXPECT_EQ(token_for_client(again, "zeta"), "tok\"en/2");
  EXPECT_EQ(request_for_client(again, "alpha"), "/signalk/v1/requests/1");
  EXPECT_EQ(token_for_client(again, "beta"), std::nullopt);

  // Removing the last entries writes empty maps.
  set_token(store, "zeta", std::nullopt);
  set_token(store, "alpha", std::nullopt);
  set_request(store, "alpha", std::nullopt);
  EXPECT_EQ(text_of(*store.path), "{\n  \"tokens\": {},\n  \"requests\": {}\n}");
  // No partly written file may remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(*store.path + ".part"));
}

TEST(SignalkTokens, LenientReadingAndMissingMembers) {
  TempDir dir;
  // White space after the closing brace is accepted and a missing "requests" counts as empty; the
  // next save writes both members.
  ASSERT_TRUE(write_file_atomic(dir.file("signalk-tokens.json"), R"({"tokens":{"c":"t"}} )" "\n"));
  auto store = load_signalk_tokens(dir.file("settings.db"));
  EXPECT_EQ(store.tokens.size(), 1u);
  EXPECT_TRUE(store.requests.empty());
  set_request(store, "c", "/r");
  EXPECT_EQ(text_of(dir.file("signalk-tokens.json")),
            "{\n  \"tokens\": {\n    \"c\": \"t\"\n  },\n  \"requests\": {\n    \"c\": \"/r\"\n  }\n}");
}

TEST(SignalkTokens, MalformedFilesAreSetAsideNotLost) {
  // Text after the object, an empty file, a wrong top-level shape, a value that isn't a text, a
  // member of the wrong type, and a file cut short.
  const char* bad[] = {R"({"tokens":{"c":"t"}} trailing)", "", "[1,2]", R"({"tokens":{"c":5}})",
                       R"({"requests":[]})", "{\"tokens\":"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    TempDir dir;
    std::string file = dir.file("signalk-tokens.json");
    ASSERT_TRUE(write_file_atomic(file, text, true));
    auto store = load_signalk_tokens(dir.file("settings.db"));
    EXPECT_TRUE(store.tokens.empty());
    EXPECT_TRUE(store.requests.empty());
    EXPECT_EQ(text_of(file), text);  // loading changes nothing on disk
    // The first change triggers the save, and only then is the bad file moved to ".bad".
    set_token(store, "c", "new");
    EXPECT_EQ(text_of(file + ".bad"), text);
    EXPECT_EQ(token_for_client(load_signalk_tokens(dir.file("settings.db")), "c"), "new");
    // A second bad file does not replace the first one kept aside.
    ASSERT_TRUE(write_file_atomic(file, "junk 2", true));
    // The flag that asks for the move is set while loading, so the second bad file needs a fresh
    // load to be noticed.
    auto second = load_signalk_tokens(dir.file("settings.db"));
    set_token(second, "d", "x");
    EXPECT_EQ(text_of(file + ".bad"), text);
    EXPECT_EQ(text_of(file + ".bad.1"), "junk 2");
  }
}

TEST(SignalkTokens, WritesOnlyOnChange) {
  TempDir dir;
  SignalkTokens unopened;
  set_token(unopened, "c", "t");  // no settings opened yet: the map changes, no file
  EXPECT_EQ(token_for_client(unopened, "c"), "t");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));

  auto store = load_signalk_tokens(dir.file("settings.db"));
  std::string file = dir.file("signalk-tokens.json");
  set_token(store, "c", "t");
  ASSERT_TRUE(std::filesystem::exists(file));
  // With the file gone, any save would create it again, so its absence below proves that the three
  // calls wrote nothing.
  std::filesystem::remove(file);
  set_token(store, "c", "t");  // the same token again: no write
  set_request(store, "other", std::nullopt);
  prune_signalk_tokens(store, {"c"});
  EXPECT_FALSE(std::filesystem::exists(file));
  // An empty list matches no client id, so "c" is forgotten, and that change brings the file back.
  prune_signalk_tokens(store, {});
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(store.tokens.empty());
}

TEST(SignalkTokens, TokensMoveOutOfTheConnectionList) {
  TempDir dir;
  auto store = load_signalk_tokens(dir.file("settings.db"));
  // No entry of the list below has this client id, so both its token and its request must be
  // pruned.
  set_token(store, "gone", "old");
  set_request(store, "gone", "/r");
  // One entry each for a token with its client id, a token without one, a token that isn't a text,
  // and no token at all. Only the first may reach the store, yet all must lose the member.
  auto list = Json::parse(R"([
    {"type":"signalk","id":"sk","host":"h","port":3000,"token":"secret","client_id":"cid"},
    {"type":"signalk","id":"sk2","host":"h","port":3000,"token":"lost"},
    {"type":"gpsd","token":7,"client_id":"x"},
    {"type":"nmea0183_tcp","id":"gw","host":"h","port":1}
  ])");
  EXPECT_TRUE(take_tokens_from_list(store, list));
  for (const auto& e : list) EXPECT_FALSE(e.contains("token"));
  EXPECT_EQ(store.tokens, (std::map<std::string, std::string>{{"cid", "secret"}}));
  EXPECT_TRUE(store.requests.empty());
  EXPECT_EQ(token_for_client(load_signalk_tokens(dir.file("settings.db")), "cid"), "secret");
  EXPECT_EQ(token_for_connection(store, list, "sk"), "secret");
  EXPECT_EQ(token_for_connection(store, list, "sk2"), std::nullopt);
  EXPECT_EQ(token_for_connection(store, list, "none"), std::nullopt);
  // "x" is still listed, because losing an unusable token doesn't remove the entry's client id.
  EXPECT_EQ(connection_client_ids(list), (std::vector<std::string>{"cid", "x"}));
  std::mutex lock;
  store_connection_token(lock, store, list, "sk", "fresh");
  store_connection_token(lock, store, list, "sk2", "nowhere");  // no client id: nothing kept
  EXPECT_EQ(store.tokens, (std::map<std::string, std::string>{{"cid", "fresh"}}));
  store_connection_token(lock, store, list, "sk", std::nullopt);
  EXPECT_TRUE(store.tokens.empty());
  // The removal above emptied the store, so the token is put back to give the second run something
  // it must leave alone.
  set_token(store, "cid", "secret");
  // A second run finds nothing to move and writes nothing.
  std::filesystem::remove(*store.path);
  EXPECT_FALSE(take_tokens_from_list(store, list));
  EXPECT_FALSE(std::filesystem::exists(*store.path));
}

}  // namespace
}  // namespace navorin::connections
