/*
 * Walks an XML text once from front to back and calls the handler as it goes. The whole text is
 * tested as UTF-8 first; then run() gives a '<' to markup() and what lies between to chars(),
 * which passes '&' on to reference(). They share one read position, a stack of open element names
 * and a flag that the document element has begun. The first error ends the run, so a handler may
 * already have received events from a text that is then refused.
 */
#include "charts/xml.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace navorin::charts {

namespace {

bool name_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
bool name_char(unsigned char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Offset of the first byte that breaks UTF-8, or npos.
std::size_t bad_utf8_at(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    // The lead byte gives the length and the first bits of the code point. 0x80 to 0xC1 and 0xF5
    // to 0xFF fall to the last branch: continuation bytes, leads of overlong forms, and leads
    // beyond U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return i;
    // Must come before the loop below, which reads p[i + 1] up to p[i + len - 1]. A sequence cut
    // off by the end of the text is reported at its lead byte.
    if (i + len > n) return i;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Refuses what has the right shape but a wrong value: E0 80 80 decodes to 0, which needs one
    // byte, ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000, past the last code
    // point.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return i;
    i += len;
  }
  return std::string_view::npos;
}

// Writes the shortest UTF-8 form, lead byte first and then six bits per byte: 0x20AC gives E2 82
// AC. It tests nothing, so the caller must have ruled out surrogates and values above 0x10FFFF, as
// reference() does.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Works for one run() over one text. The names on the stack are views into that text, so it must
// outlive the object.
class Tokenizer {
 public:
  Tokenizer(std::string_view doc, XmlHandler& h) : d_(doc), h_(h) {}

  Result<void> run() {
    // Without this skip a byte order mark would reach chars() and be refused as text outside the
    // document element.
    if (d_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    if (auto bad = bad_utf8_at(d_); bad != std::string_view::npos) return fail_at(bad, "bad encoding: not UTF-8");
    while (pos_ < d_.size()) {
      if (d_[pos_] == '<') {
        if (auto r = markup(); !r) return r;
      } else if (auto r = chars(); !r) {
        return r;
      }
    }
    if (!stack_.empty())
      return fail_at(d_.size(), "the document ends before <" + std::string(stack_.back()) + "> is closed");
    if (!seen_root_) return fail_at(d_.size(), "no document element");
    return {};
  }

 private:
  Result<void> fail_at(std::size_t at, const std::string& what) const {
    at = std::min(at, d_.size());
    std::size_t line = 1 + static_cast<std::size_t>(std::count(d_.begin(), d_.begin() + static_cast<long>(at), '\n'));
    return make_error(what + " (line " + std::to_string(line) + ")");
  }

  bool starts(std::string_view s) const { return d_.substr(pos_, s.size()) == s; }

  Result<void> skip_past(std::string_view end, const char* what) {
    auto at = d_.find(end, pos_);
    if (at == std::string_view::npos) return fail_at(pos_, std::string("the document ends inside ") + what);
    pos_ = at + end.size();
    return {};
  }

  std::string_view name() {
    std::size_t b = pos_;
    if (pos_ >= d_.size() || !name_start(static_cast<unsigned char>(d_[pos_]))) return {};
    while (pos_ < d_.size() && name_char(static_cast<unsigned char>(d_[pos_]))) ++pos_;
    return d_.substr(b, pos_ - b);
  }
  void skip_space() {
    while (pos_ < d_.size() && space(d_[pos_])) ++pos_;
  }

  Result<void> markup() {
    if (starts("<?")) return skip_past("?>", "a processing instruction");
    if (starts("<!--")) return skip_past("-->", "a comment");
    if (starts("<![CDATA[")) {
      if (stack_.empty()) return fail_at(pos_, "CDATA outside the document element");
      return skip_past("]]>", "a CDATA section");
    }
    if (starts("<!DOCTYPE")) {
      if (seen_root_) return fail_at(pos_, "a DOCTYPE after the document element began");
      return doctype();
    }
    if (starts("</")) {
      std::size_t at = pos_;
      pos_ += 2;
      auto n = name();
      skip_space();
      if (n.empty() || pos_ >= d_.size() || d_[pos_] != '>') return fail_at(at, "bad end tag");
      ++pos_;
      // The end tag must name the innermost open element, so closing a while b is still open
      // inside it is refused, with b given as the expected name.
      if (stack_.empty() || stack_.back() != n)
        return fail_at(at, "mismatched tag: </" + std::string(n) + "> where " +
                               (stack_.empty() ? std::string("no element is open")
                                               : "</" + std::string(stack_.back()) + "> was expected"));
      stack_.pop_back();
      h_.end_tag(n);
      return {};
    }
    std::size_t at = pos_;
    ++pos_;
    auto n = name();
    if (n.empty()) return fail_at(at, "bad tag");
    if (stack_.empty() && seen_root_) return fail_at(at, "a second document element");
    for (;;) {
      // Taken before the space is skipped, because an attribute must be set off by white space
      // from what precedes it: b="1"c="2" is refused at the c.
      bool had_space = pos_ < d_.size() && space(d_[pos_]);
      skip_space();
      if (pos_ >= d_.size()) return fail_at(at, "the document ends inside a tag");
      if (d_[pos_] == '>' || starts("/>")) break;
      if (!had_space) return fail_at(pos_, "bad tag");
      auto attr = name();
      skip_space();
      if (attr.empty() || pos_ >= d_.size() || d_[pos_] != '=') return fail_at(pos_, "bad attribute");
      ++pos_;
      skip_space();
      if (pos_ >= d_.size() || (d_[pos_] != '"' && d_[pos_] != '\'')) return fail_at(pos_, "bad attribute value");
      // The value ends at the next quote of the same kind, so the other kind may stand inside it.
      // Values are not handed to the handler.
      char q = d_[pos_++];
      auto close = d_.find(q, pos_);
      if (close == std::string_view::npos) return fail_at(pos_, "the document ends inside an attribute");
      if (d_.substr(pos_, close - pos_).find('<') != std::string_view::npos) return fail_at(pos_, "'<' in an attribute");
      pos_ = close + 1;
    }
    // State changes start here, once the whole tag has been read, so a refused tag leaves no event
    // and no open element.
    seen_root_ = true;
    stack_.push_back(n);
    h_.start_tag(n);
    if (d_[pos_] == '/') {
      pos_ += 2;
      stack_.pop_back();
      h_.end_tag(n);
    } else {
      ++pos_;
    }
    return {};
  }

  // Skipped whole, internal subset included; its declarations are never used.
  Result<void> doctype() {
    std::size_t at = pos_;
    // A '>' ends the DOCTYPE only outside quotes and brackets; one in the internal subset or in a
    // quoted identifier is passed over.
    int depth = 0;
    char quote = 0;
    for (; pos_ < d_.size(); ++pos_) {
      char c = d_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        --depth;
      } else if (c == '>' && depth <= 0) {
        ++pos_;
        return {};
      }
    }
    return fail_at(at, "the document ends inside the DOCTYPE");
  }

  // Returns at the next '<' or at the end of the text. Outside the document element white space is
  // accepted and dropped without an event; inside, it is handed out like other text.
  Result<void> chars() {
    while (pos_ < d_.size() && d_[pos_] != '<') {
      std::size_t b = pos_;
      while (pos_ < d_.size() && d_[pos_] != '<' && d_[pos_] != '&') ++pos_;
      if (pos_ > b) {
        auto piece = d_.substr(b, pos_ - b);
        if (stack_.empty()) {
          if (!std::all_of(piece.begin(), piece.end(), space)) return fail_at(b, "text outside the document element");
        } else {
          h_.text(piece);
        }
      }
      if (pos_ < d_.size() && d_[pos_] == '&')
        if (auto r = reference(); !r) return r;
    }
    return {};
  }

  Result<void> reference() {
    std::size_t at = pos_;
    auto semi = d_.find(';', pos_);
    // The distance limit keeps a stray '&' from pairing with a semicolon far ahead; at most 39
    // bytes may stand between the two.
    if (semi == std::string_view::npos || semi - pos_ > 40) return fail_at(at, "'&' without a reference");
    std::string_view ref = d_.substr(pos_ + 1, semi - pos_ - 1);
    pos_ = semi + 1;
    if (stack_.empty()) return fail_at(at, "a reference outside the document element");
    if (!ref.empty() && ref[0] == '#') {
      std::uint32_t cp = 0;
      bool hex = ref.size() > 1 && ref[1] == 'x';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) return fail_at(at, "bad character reference &" + std::string(ref) + ";");
      for (char c : digits) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else return fail_at(at, "bad character reference &" + std::string(ref) + ";");
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        // Tested after every digit: cp is at most 0x10FFFF before the multiplication, so times 16
        // plus 15 still fits 32 bits however many digits follow.
        if (cp > 0x10FFFF) return fail_at(at, "character reference out of range");
      }
      bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                     (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
      if (!allowed) return fail_at(at, "character reference to a character XML does not allow");
      // The piece is a view of scratch_, which the next character reference overwrites, so a
      // handler that keeps the text must copy it.
      scratch_.clear();
      append_utf8(scratch_, cp);
      h_.text(scratch_);
      return {};
    }
    std::size_t k = 0;
    if (ref.empty() || !name_start(static_cast<unsigned char>(ref[0]))) return fail_at(at, "bad entity reference");
    while (k < ref.size() && name_char(static_cast<unsigned char>(ref[k]))) ++k;
    if (k != ref.size()) return fail_at(at, "bad entity reference");
    if (ref == "lt") h_.text("<");
    else if (ref == "gt") h_.text(">");
    else if (ref == "amp") h_.text("&");
    else if (ref == "quot") h_.text("\"");
    else if (ref == "apos") h_.text("'");
    else h_.text({});  // never expanded
    return {};
  }

  std::string_view d_;
  XmlHandler& h_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> stack_;
  bool seen_root_ = false;
  std::string scratch_;
};

}  // namespace

Result<void> tokenize_xml(std::string_view doc, XmlHandler& handler) { return Tokenizer(doc, handler).run(); }

}  // namespace navorin::charts
