/*
 * Turns the text of a stored JSON record into its struct, or into an Error that says what was
 * wrong. The text goes through parse, where nlohmann's SAX parser drives TreeBuilder to build a
 * Value tree; read_one or read_list then hands that tree to a record's reader function. Those
 * functions give read_record a table of fields, each with a Reader that writes straight into the
 * struct, and read_record applies the rules for both the object and the array form. Errors return
 * through the same calls, and the half-filled struct is dropped on the way.
 */
#include "records/records.h"

#include <functional>
#include <memory>

namespace navorin {

namespace {

// A JSON tree that keeps what the records care about and nlohmann's DOM does not: duplicate
// members and the kind of each number as it was written.
struct Value {
  // The kind says which one of the fields below holds the value; the others keep their initial
  // state. Unsigned, Signed and Float stay apart so that an integer field can refuse 5.0 while a
  // double field takes 5.
  enum class Kind { Null, Bool, Unsigned, Signed, Float, String, Array, Object } kind = Kind::Null;
  bool b = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
  std::string s;
  std::vector<Value> items;
  std::vector<struct Member> members;  // a struct, not a pair: clang cannot nest a pair here
};

struct Member {
  std::string name;
  Value value;
};

// Builds the tree without recursion: stack_ holds the containers still open, innermost last, and a
// callback that returns false stops the parse. The pointers aim into root and into the vectors
// below it, so the builder must not be copied or moved while a parse runs.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  Value root;
  std::string error;

  bool null() override { return put(Value{}); }
  bool boolean(bool v) override {
    Value x;
    x.kind = Value::Kind::Bool;
    x.b = v;
    return put(std::move(x));
  }
  // nlohmann reports only negative integers here; 5 arrives through number_unsigned, and an
  // integer too large for 64 bits arrives as a float.
  bool number_integer(number_integer_t v) override {
    Value x;
    x.kind = Value::Kind::Signed;
    x.i = v;
    return put(std::move(x));
  }
  bool number_unsigned(number_unsigned_t v) override {
    Value x;
    x.kind = Value::Kind::Unsigned;
    x.u = v;
    return put(std::move(x));
  }
  bool number_float(number_float_t v, const string_t&) override {
    Value x;
    x.kind = Value::Kind::Float;
    x.f = v;
    return put(std::move(x));
  }
  bool string(string_t& v) override {
    Value x;
    x.kind = Value::Kind::String;
    x.s = std::move(v);
    return put(std::move(x));
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    Value x;
    x.kind = Value::Kind::Object;
    return open(std::move(x));
  }
  bool key(string_t& k) override {
    // The member goes in with a null placeholder, and the value that follows is written over it
    // through slot, which looks at the last member.
    stack_.back()->members.push_back(Member{std::move(k), Value{}});
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Value x;
    x.kind = Value::Kind::Array;
    return open(std::move(x));
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }

 private:
  // Finds where the next value belongs: the root when nothing is open, a new last item of an open
  // array, or the member that key has just added. Growing items can move finished siblings in
  // memory, but stack_ holds no pointer to those, because a container is popped before its parent
  // gets another child.
  Value* slot() {
    if (stack_.empty()) return &root;
    Value* top = stack_.back();
    if (top->kind == Value::Kind::Array) {
      top->items.emplace_back();
      return &top->items.back();
    }
    return &top->members.back().value;
  }
  bool put(Value v) {
    *slot() = std::move(v);
    return true;
  }
  bool open(Value v) {
    // At most 128 containers may be open at once. The limit also bounds the code that later
    // recurses over the tree, such as to_json and the destructor of Value.
    if (stack_.size() >= 128) {
      error = "recursion limit exceeded";
      return false;
    }
    Value* s = slot();
    *s = std::move(v);
    stack_.push_back(s);
    return true;
  }
  std::vector<Value*> stack_;
};

Result<Value> parse(std::string_view text) {
  TreeBuilder b;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b);
  // A callback that returns false ends the parse without a call to parse_error, so error is filled
  // only where open or parse_error set it; the fixed text covers the rest.
  if (!ok) return make_error(b.error.empty() ? "invalid JSON" : b.error);
  return std::move(b.root);
}

std::string unexpected(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return std::string("boolean `") + (v.b ? "true" : "false") + "`";
    case Value::Kind::Unsigned: return "integer `" + std::to_string(v.u) + "`";
    case Value::Kind::Signed: return "integer `" + std::to_string(v.i) + "`";
    case Value::Kind::Float: return "floating point `" + format_double(v.f) + "`";
    case Value::Kind::String: return "string " + json_string(v.s);
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return "value";
}

Error invalid_type(const Value& v, const std::string& expected) {
  return make_error("invalid type: " + unexpected(v) + ", expected " + expected);
}

// Member readers: each turns one value into its field or an error.
using Reader = std::function<std::optional<Error>(const Value&)>;

// The reader holds a reference to out, as do the ones below, so it must not outlive the record it
// fills; read_record uses them up within one call. Integers are accepted too, and those beyond
// 2^53 may be rounded.
Reader f64(double& out) {
  return [&out](const Value& v) -> std::optional<Error> {
    switch (v.kind) {
      case Value::Kind::Unsigned: out = static_cast<double>(v.u); return std::nullopt;
      case Value::Kind::Signed: out = static_cast<double>(v.i); return std::nullopt;
      case Value::Kind::Float: out = v.f; return std::nullopt;
      default: return invalid_type(v, "f64");
    }
  };
}

Reader i64(std::int64_t& out) {
  return [&out](const Value& v) -> std::optional<Error> {
    if (v.kind == Value::Kind::Signed) {
      out = v.i;
      return std::nullopt;
    }
    if (v.kind == Value::Kind::Unsigned && v.u <= static_cast<std::uint64_t>(INT64_MAX)) {
      out = static_cast<std::int64_t>(v.u);
      return std::nullopt;
    }
    if (v.kind == Value::Kind::Unsigned) return make_error("invalid value: integer `" + std::to_string(v.u) + "`, expected i64");
    return invalid_type(v, "i64");
  };
}

Reader text(std::string& out) {
  return [&out](const Value& v) -> std::optional<Error> {
    if (v.kind != Value::Kind::String) return invalid_type(v, "a string");
    out = v.s;
    return std::nullopt;
  };
}

Reader opt_text(std::optional<std::string>& out) {
  return [&out](const Value& v) -> std::optional<Error> {
    if (v.kind == Value::Kind::Null) {
      out.reset();
      return std::nullopt;
    }
    if (v.kind != Value::Kind::String) return invalid_type(v, "a string");
    out = v.s;
    return std::nullopt;
  };
}

Reader boolean(bool& out) {
  return [&out](const Value& v) -> std::optional<Error> {
    if (v.kind != Value::Kind::Bool) return invalid_type(v, "a boolean");
    out = v.b;
    return std::nullopt;
  };
}

nlohmann::json to_json(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Bool: return v.b;
    case Value::Kind::Unsigned: return v.u;
    case Value::Kind::Signed: return v.i;
    case Value::Kind::Float: return v.f;
    case Value::Kind::String: return v.s;
    case Value::Kind::Array: {
      auto a = nlohmann::json::array();
      for (auto& x : v.items) a.push_back(to_json(x));
      return a;
    }
    case Value::Kind::Object: {
      auto o = nlohmann::json::object();
      for (auto& [k, x] : v.members) o[k] = to_json(x);
      return o;
    }
  }
  return nullptr;
}

// Keeps whatever kind was written, so a size of "512" stays a string and 512 stays a number; null
// counts as absent.
Reader opt_any(std::optional<nlohmann::json>& out) {
  return [&out](const Value& v) -> std::optional<Error> {
    if (v.kind == Value::Kind::Null)
      out.reset();
    else
      out = to_json(v);
    return std::nullopt;
  };
}

Reader string_map(std::map<std::string, std::string>& out) {
  return [&out](const Value& v) -> std::optional<Error> {
    if (v.kind != Value::Kind::Object) return invalid_type(v, "a map");
    out.clear();
    for (auto& [k, x] : v.members) {
      if (x.kind != Value::Kind::String) return invalid_type(x, "a string");
      out[k] = x.s;  // a key given twice keeps its last value
    }
    return std::nullopt;
  };
}

struct Field {
  const char* name;
  Reader read;
  bool has_default;  // absent takes the record's initial value
};

// Reads one record in either form.
std::optional<Error> read_record(const Value& v, const char* record, std::vector<Field> fields,
                                 std::size_t array_needed) {
  std::string expected = std::string("struct ") + record;
  if (v.kind == Value::Kind::Object) {
    // Tracks presence, not value: a member written as null counts as seen and goes to its reader,
    // which may refuse it. Unknown names match no field, so they are skipped even when repeated.
    std::vector<bool> seen(fields.size(), false);
    for (auto& [k, x] : v.members) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (k != fields[i].name) continue;
        if (seen[i]) return make_error(std::string("duplicate field `") + fields[i].name + "`");
        seen[i] = true;
        if (auto e = fields[i].read(x)) return e;
      }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (!seen[i] && !fields[i].has_default) return make_error(std::string("missing field `") + fields[i].name + "`");
    return std::nullopt;
  }
  if (v.kind == Value::Kind::Array) {
    std::string with = expected + " with " + std::to_string(fields.size()) + " elements";
    if (v.items.size() > fields.size())
      return make_error("invalid length " + std::to_string(v.items.size()) + ", expected " + with);
    // Items match fields by position. With array_needed 0, a Marker of [1,2,3] reads three fields
    // and stops at icon, while [1,2] fails at at_unix, which has no default. Block passes 8, so
    // its array must reach type even though all its fields have defaults, and only children may be
    // left out. The break below relies on required fields standing before those with defaults.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i < v.items.size()) {
        if (auto e = fields[i].read(v.items[i])) return e;
      } else if (i < array_needed || !fields[i].has_default) {
        return make_error("invalid length " + std::to_string(v.items.size()) + ", expected " + with);
      } else {
        break;  // this member and every later one take their defaults
      }
    }
    return std::nullopt;
  }
  return invalid_type(v, expected);
}

std::optional<Error> read_note_value(const Value& v, Note& n) {
  return read_record(v, "Note", {{"file", text(n.file), false}, {"run_unix", i64(n.run_unix), false},
                                 {"got_unix", f64(n.got_unix), false}}, 0);
}

std::optional<Error> read_anchor_value(const Value& v, Anchor& a) {
  return read_record(v, "Anchor", {{"lat", f64(a.lat), false}, {"lon", f64(a.lon), false},
                                   {"since", f64(a.since), false}}, 0);
}

std::optional<Error> read_block_value(const Value& v, Block& b, int depth);

// Reads each item into a fresh Block and appends it, so nested children give nested blocks. depth
// rises by one for each level of children, from 0 in read_lsblk.
Reader block_list(std::vector<Block>& out, int depth) {
  return [&out, depth](const Value& v) -> std::optional<Error> {
    if (v.kind != Value::Kind::Array) return invalid_type(v, "a sequence");
    out.clear();
    for (auto& x : v.items) {
      Block b;
      if (auto e = read_block_value(x, b, depth + 1)) return e;
      out.push_back(std::move(b));
    }
    return std::nullopt;
  };
}

std::optional<Error> read_block_value(const Value& v, Block& b, int depth) {
  if (depth > 120) return make_error("recursion limit exceeded");
  return read_record(v, "Block",
                     {{"path", opt_text(b.path), true}, {"pkname", opt_text(b.pkname), true},
                      {"label", opt_text(b.label), true}, {"size", opt_any(b.size), true},
                      {"fstype", opt_text(b.fstype), true}, {"mountpoint", opt_text(b.mountpoint), true},
                      {"tran", opt_text(b.tran), true}, {"type", opt_text(b.type), true},
                      {"children", block_list(b.children, depth), true}},
                     8);
}

std::optional<Error> read_marker_value(const Value& v, StoredMarker& m) {
  return read_record(v, "Marker", {{"lat", f64(m.lat), false}, {"lon", f64(m.lon), false},
                                   {"at_unix", f64(m.at_unix), false}, {"icon", text(m.icon), true},
                                   {"name", text(m.name), true}, {"shown", boolean(m.shown), true}}, 0);
}

template <typename T, typename F>
Result<T> read_one(std::string_view s, F read) {
  auto v = parse(s);
  if (!v) return v.error();
  T out;
  if (auto e = read(*v, out)) return *e;
  return out;
}

// One bad item fails the whole list; no partial list is returned.
template <typename T, typename F>
Result<std::vector<T>> read_list(std::string_view s, F read) {
  auto v = parse(s);
  if (!v) return v.error();
  if (v->kind != Value::Kind::Array) return invalid_type(*v, "a sequence");
  std::vector<T> out;
  for (auto& x : v->items) {
    T item;
    if (auto e = read(x, item)) return *e;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

Result<Note> read_note(std::string_view s) { return read_one<Note>(s, read_note_value); }
Result<std::vector<Note>> read_notes(std::string_view s) { return read_list<Note>(s, read_note_value); }
Result<Anchor> read_anchor(std::string_view s) { return read_one<Anchor>(s, read_anchor_value); }
Result<StoredMarker> read_marker(std::string_view s) { return read_one<StoredMarker>(s, read_marker_value); }
Result<std::vector<StoredMarker>> read_markers(std::string_view s) {
  return read_list<StoredMarker>(s, read_marker_value);
}

// The root is itself a record with a single field, so its array form has one more level than the
// list: in [[[...]]] the outer array is Lsblk, the next is blockdevices and the inner one a Block.
Result<Lsblk> read_lsblk(std::string_view s) {
  return read_one<Lsblk>(s, [](const Value& v, Lsblk& l) {
    return read_record(v, "Lsblk", {{"blockdevices", block_list(l.blockdevices, 0), true}}, 0);
  });
}

Result<SignalkTokenFile> read_signalk_tokens(std::string_view s) {
  return read_one<SignalkTokenFile>(s, [](const Value& v, SignalkTokenFile& t) {
    return read_record(v, "File", {{"tokens", string_map(t.tokens), true}, {"requests", string_map(t.requests), true}}, 0);
  });
}

}  // namespace navorin
