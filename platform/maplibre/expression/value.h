// Values of the style expression language: null, boolean, number, string, colour, array,
// object.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace navorin::maplibre {

struct Color {
  // Straight (not premultiplied) components, 0..1: a transparent colour keeps its hue, which
  // matters when it is interpolated.
  double r = 0, g = 0, b = 0, a = 0;
  static std::optional<Color> parse(const std::string& text);
  static Color rgba(double r, double g, double b, double a) { return {r / 255, g / 255, b / 255, a}; }
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

class Value;
using ValueArray = std::vector<Value>;
using ValueObject = std::map<std::string, Value>;

class Value {
 public:
  enum class Kind { Null, Boolean, Number, String, Color, Array, Object };
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(double d) : v_(d) {}
  Value(int i) : v_(double(i)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Color c) : v_(c) {}
  Value(ValueArray a) : v_(std::make_shared<const ValueArray>(std::move(a))) {}
  Value(ValueObject o) : v_(std::make_shared<const ValueObject>(std::move(o))) {}

  Kind kind() const { return Kind(v_.index()); }
  bool is_null() const { return v_.index() == 0; }
  bool is_bool() const { return v_.index() == 1; }
  bool is_number() const { return v_.index() == 2; }
  bool is_string() const { return v_.index() == 3; }
  bool is_color() const { return v_.index() == 4; }
  bool is_array() const { return v_.index() == 5; }
  bool is_object() const { return v_.index() == 6; }
  bool as_bool() const { return std::get<1>(v_); }
  double as_number() const { return std::get<2>(v_); }
  const std::string& as_string() const { return std::get<3>(v_); }
  const Color& as_color() const { return std::get<4>(v_); }
  const ValueArray& as_array() const { return *std::get<5>(v_); }
  const ValueObject& as_object() const { return *std::get<6>(v_); }

  // Strict equality as the reference language has it: different kinds are never equal;
  // arrays and objects compare by content.
  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

 private:
  std::variant<std::monostate, bool, double, std::string, Color, std::shared_ptr<const ValueArray>,
               std::shared_ptr<const ValueObject>>
      v_;
};

const char* kind_name(Value::Kind k);
// The text a value becomes in "concat" and in text fields (numbers as JavaScript writes them).
std::string value_to_string(const Value& v);
// JavaScript's Number.prototype.toString for finite and non-finite doubles.
std::string js_number_string(double d);
// "rgba(r,g,b,a)" as the reference writes colours.
std::string color_string(const Color& c);

}  // namespace navorin::maplibre
