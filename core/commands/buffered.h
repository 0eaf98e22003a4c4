// The strict JSON reader of command texts and the values it keeps between the two passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace navorin {

struct BufferedValue;
struct BufferedMember;
using BufferedArray = std::vector<BufferedValue>;
// Members in the order of the text, duplicates kept.
using BufferedObject = std::vector<BufferedMember>;

// One JSON value as read, with the kind of each number kept: 5 is Unsigned, -5 Negative,
// 5.0, 5e0 and -0 are Float.
struct BufferedValue {
  struct Null {};
  using Data = std::variant<Null, bool, std::uint64_t, std::int64_t, double, std::string,
                            BufferedArray, BufferedObject>;
  enum Kind { kNull, kBool, kUnsigned, kNegative, kFloat, kString, kArray, kObject };

  Data data;

  Kind kind() const { return static_cast<Kind>(data.index()); }
};

struct BufferedMember {
  std::string name;
  BufferedValue value;
};

// What the refusal texts call a value: "null", "integer `5`", "floating point `5.0`",
// "string \"x\"", "sequence", "map".
std::string describe_value(const BufferedValue& v);
// The shortest text that reads back as the same double, always with a fraction or an
// exponent: "5.0", "-0.0", "2.5", "1e300", "1.5e-7".
std::string float_text(double v);
void append_float_text(std::string& out, double v);

// The first pass over a command text: the envelope, the tag and the kept members.
struct TaggedMembers {
  std::size_t variant = 0;
  bool array_form = false;
  BufferedArray elements;   // array form: the elements after the tag
  BufferedObject members;   // object form: every member but "cmd", in text order
};

// Reads the whole outermost value of a command text: the envelope, the tag (looked up with
// find_command_tag) and the kept members. A refusal comes with " at line L column C".
// `trailing` is the refusal for what follows the value, to be reported only once the members
// have decoded; empty when only white space follows.
struct FirstPass {
  std::optional<TaggedMembers> members;
  std::string refusal;
  std::string trailing;
};
FirstPass read_tagged(std::string_view text);

// Reads one plain JSON value (tests and tools): the value or the refusal text with position.
struct ReadValue {
  std::optional<BufferedValue> value;
  std::string refusal;
};
ReadValue read_json_value(std::string_view text);

// "`connect_tcp`, `disconnect`, ..., `wifi_enable`": every tag in variant order, for the
// refusal of an unknown tag.
const std::string& command_tag_list();

}  // namespace navorin
