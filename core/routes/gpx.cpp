/*
 * Reads GPX text into a GpxDocument and writes one back as GPX 1.1, with its own XML reader,
 * encoding conversion and calendar arithmetic. read_xml checks the UTF-8, then Reader walks the
 * text once and calls XmlEvents; GpxBuilder, the listener parse_gpx uses, assembles points, routes
 * and tracks from those calls. Element names travel as views into the input, so the text must
 * outlive the reading. Bytes in another encoding have to pass through decode_gpx_bytes before
 * parse_gpx. Times are seconds since 1970 in UTC; reading keeps fractions, writing rounds them to
 * whole seconds.
 */
#include "routes/gpx.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <ostream>

#include "base/base.h"

namespace navorin::routes {

namespace {

// Splits the code point into groups of six bits behind a lead byte: U+20AC becomes E2 82 AC. It
// does not check c, so callers keep surrogates and numbers above U+10FFFF out.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 character at i (the caller has checked the text is UTF-8); advances i.
char32_t next_char(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // Keeps the loop below from indexing past s when the text was cut inside a character.
  if (i + n > s.size()) n = static_cast<int>(s.size() - i);
  char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return v;
}

// Bytes from 0x80 up all pass, so names in other scripts stay whole without a check of each
// character against XML's own name tables.
bool name_start(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool name_char(unsigned char c) { return name_start(c) || std::isdigit(c) || c == '-' || c == '.'; }
bool xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A pull through the text with one position, i_, and a line counter for messages. Methods return
// nothing on success and a message on a fault, which ends the reading. An instance serves one run,
// since its state is not reset.
class Reader {
 public:
  Reader(std::string_view doc, XmlEvents& ev) : d_(doc), ev_(ev) {}

  std::optional<std::string> run() {
    while (i_ < d_.size()) {
      if (d_[i_] == '<') {
        if (auto e = markup()) return e;
        // Asked after each piece of markup, so a listener that has had enough ends the reading
        // without a fault; whatever follows in the text is then not checked.
        if (!ev_.wants_more()) return std::nullopt;
        // done_root_ is set as soon as the root opens, so only together with an empty stack does
        // it mean that the root has closed. The flag selects the wording of the message below.
        if (done_root_ && stack_.empty()) after_root_ = true;
      } else {
        if (stack_.empty()) {
          // Outside the root only white space may stand.
          if (!xml_space(d_[i_])) return fault(after_root_ ? "text after the end of the document" : "text before the first element");
          if (d_[i_] == '\n') ++line_;
          ++i_;
          continue;
        }
        if (auto e = chars()) return e;
      }
    }
    if (!stack_.empty()) return fault("the text ends inside element " + std::string(stack_.back()));
    if (!done_root_) return std::nullopt;  // no element: the caller decides
    return std::nullopt;
  }

 private:
  std::optional<std::string> fault(const std::string& what) {
    return "line " + std::to_string(line_) + ": " + what;
  }
  bool starts(std::string_view p) const { return d_.substr(i_, p.size()) == p; }
  // Skips to just past `end`, counting lines; false when the text ends first.
  bool skip_past(std::string_view end) {
    // On failure no lines are counted, so the message names the line where the comment or
    // instruction began.
    auto at = d_.find(end, i_);
    if (at == std::string_view::npos) return false;
    for (auto k = i_; k < at; ++k) line_ += d_[k] == '\n';
    i_ = at + end.size();
    return true;
  }

  std::optional<std::string> markup() {
    if (starts("<!--")) {
      // Stepping over the opening first keeps its own dashes from serving as the end: "<!-->" is
      // still an open comment.
      i_ += 4;
      if (!skip_past("-->")) return fault("the text ends inside a comment");
      return std::nullopt;
    }
    if (starts("<?")) {
      i_ += 2;
      if (!skip_past("?>")) return fault("the text ends inside a processing instruction");
      return std::nullopt;
    }
    if (starts("<![CDATA[")) {
      if (stack_.empty()) return fault("CDATA outside the root element");
      i_ += 9;
      auto at = d_.find("]]>", i_);
      if (at == std::string_view::npos) return fault("the text ends inside a CDATA section");
      for (auto k = i_; k < at; ++k) line_ += d_[k] == '\n';
      // The section goes out verbatim: neither references nor line ends are converted inside
      // CDATA.
      emit_text(d_.substr(i_, at - i_), true);
      i_ = at + 3;
      return std::nullopt;
    }
    if (starts("<!DOCTYPE")) {
      if (!stack_.empty() || done_root_) return fault("a document type declaration inside the document");
      return doctype();
    }
    if (starts("</")) return end_tag();
    // Whatever else begins with '<' lands here; "<!ELEMENT" outside a document type declaration
    // fails because '!' cannot start a name.
    return start_tag();
  }

  // The declaration is passed over whole, its internal subset included; the entities it
  // declares are never used.
  std::optional<std::string> doctype() {
    i_ += 9;
    char quote = 0;
    int bracket = 0;
    // A '>' ends the declaration only outside quotes and brackets. In <!DOCTYPE gpx [<!ENTITY a
    // "x>">]> the first '>' is quoted, the second stands at bracket depth 1, and the third closes
    // it.
    for (; i_ < d_.size(); ++i_) {
      char c = d_[i_];
      if (c == '\n') ++line_;
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++bracket;
      } else if (c == ']') {
        --bracket;
      } else if (c == '>' && bracket <= 0) {
        ++i_;
        return std::nullopt;
      }
    }
    return fault("the text ends inside the document type declaration");
  }

  std::optional<std::string_view> name() {
    auto b = i_;
    if (i_ >= d_.size() || !name_start(static_cast<unsigned char>(d_[i_]))) return std::nullopt;
    while (i_ < d_.size() && name_char(static_cast<unsigned char>(d_[i_]))) ++i_;
    // The limit is in bytes, and a longer name is reported by the callers just like an invalid
    // one.
    if (i_ - b > kXmlNameLimit) return std::nullopt;
    return d_.substr(b, i_ - b);
  }
  void spaces() {
    while (i_ < d_.size() && xml_space(d_[i_])) {
      line_ += d_[i_] == '\n';
      ++i_;
    }
  }

  std::optional<std::string> start_tag() {
    ++i_;
    if (done_root_ && stack_.empty()) return fault("a second root element");
    auto n = name();
    if (!n) return fault("a start tag without a valid name");
    // The vector is reused for the next tag, so a listener must copy what it wants to keep before
    // start() returns.
    attrs_.clear();
    for (;;) {
      // Noted before spaces() moves on, because a="1"b="2" is a fault while a="1"/> is not.
      bool had_space = i_ < d_.size() && xml_space(d_[i_]);
      spaces();
      if (i_ >= d_.size()) return fault("the text ends inside start tag " + std::string(*n));
      if (d_[i_] == '>' || starts("/>")) break;
      if (!had_space) return fault("attributes of " + std::string(*n) + " are not separated by space");
      auto an = name();
      if (!an) return fault("a bad attribute name in start tag " + std::string(*n));
      spaces();
      if (i_ >= d_.size() || d_[i_] != '=') return fault("attribute " + std::string(*an) + " has no value");
      ++i_;
      spaces();
      if (i_ >= d_.size() || (d_[i_] != '"' && d_[i_] != '\'')) return fault("attribute " + std::string(*an) + " has no quoted value");
      char q = d_[i_++];
      XmlAttribute a;
      a.name = *an;
      while (i_ < d_.size() && d_[i_] != q) {
        char c = d_[i_];
        if (c == '<') return fault("'<' in the value of attribute " + std::string(*an));
        if (c == '&') {
          if (auto e = reference(a.value)) return e;
          // reference() has already moved i_ past the semicolon.
          continue;
        }
        if (c == '\n') ++line_;
        // XML turns literal tabs and line ends in attribute values into spaces. A character
        // written as a reference, such as &#10;, takes the branch above and stays a line feed.
        a.value += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        ++i_;
      }
      if (i_ >= d_.size()) return fault("the text ends inside the value of attribute " + std::string(*an));
      ++i_;
      attrs_.push_back(std::move(a));
    }
    // A repeated attribute does not end the reading; it is flagged, and the listener decides what
    // to do with it.
    mark_repeated_attributes();
    bool empty = d_[i_] == '/';
    i_ += empty ? 2 : 1;
    // stack_ holds at most kXmlDepthLimit open elements. An empty element is not pushed, so it may
    // stand one level deeper.
    if (!empty && stack_.size() >= static_cast<std::size_t>(kXmlDepthLimit))
      return fault("elements nest deeper than " + std::to_string(kXmlDepthLimit));
    // An empty element gives start and end in a row, so listeners see balanced pairs and can
    // ignore the flag.
    ev_.start(*n, attrs_, empty);
    if (empty) {
      ev_.end(*n);
      if (stack_.empty()) done_root_ = true;
    } else {
      stack_.push_back(*n);
      done_root_ = true;
    }
    return std::nullopt;
  }

  // Every repeat of a name after its first is faulty. A tag can hold tens of thousands of
  // attributes, so beyond a few they are sorted rather than compared pair by pair.
  void mark_repeated_attributes() {
    const std::size_t n = attrs_.size();
    if (n <= 16) {
      for (std::size_t k = 1; k < n; ++k)
        for (std::size_t j = 0; j < k && !attrs_[k].faulty; ++j) attrs_[k].faulty = attrs_[j].name == attrs_[k].name;
      return;
    }
    // Sorts indices, not attributes, so the listener still gets document order. Equal names sort
    // by index, which leaves the first one unflagged: names b, a, b sort as 1, 0, 2, and index 2
    // is flagged because it follows 0 with the same name.
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t x, std::uint32_t y) {
      return attrs_[x].name != attrs_[y].name ? attrs_[x].name < attrs_[y].name : x < y;
    });
    for (std::size_t k = 1; k < n; ++k) attrs_[order_[k]].faulty = attrs_[order_[k]].name == attrs_[order_[k - 1]].name;
  }

  std::optional<std::string> end_tag() {
    i_ += 2;
    auto n = name();
    if (!n) return fault("an end tag without a valid name");
    spaces();
    if (i_ >= d_.size() || d_[i_] != '>') return fault("end tag " + std::string(*n) + " is not closed");
    ++i_;
    if (stack_.empty()) return fault("end tag " + std::string(*n) + " without a start tag");
    // Names are compared with their prefixes, byte for byte, so "gpx:trk" is not closed by "trk".
    if (stack_.back() != *n)
      return fault("end tag " + std::string(*n) + " does not match start tag " + std::string(stack_.back()));
    stack_.pop_back();
    ev_.end(*n);
    return std::nullopt;
  }

  // A reference at i_ ('&'): appended as its character; unknown names add nothing.
  std::optional<std::string> reference(std::string& out) {
    auto semi = d_.find(';', i_);
    // The distance limit keeps a stray '&' from pairing with a semicolon far away in the text.
    if (semi == std::string_view::npos || semi - i_ > 40) return fault("'&' that starts no reference");
    auto body = d_.substr(i_ + 1, semi - i_ - 1);
    i_ = semi + 1;
    if (body.empty()) return fault("an empty reference");
    if (body[0] == '#') {
      bool hex = body.size() > 1 && body[1] == 'x';
      auto digits = body.substr(hex ? 2 : 1);
      std::uint64_t v = 0;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
      if (digits.empty() || r.ptr != digits.data() + digits.size()) {
        if (r.ec == std::errc::result_out_of_range) return std::nullopt;
        return fault("a bad character reference");
      }
      // A number that names a surrogate, such as &#xD800;, adds nothing, and the reading goes on.
      if (v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) append_utf8(out, static_cast<char32_t>(v));
      return std::nullopt;
    }
    std::size_t k = 0;
    // The name must be well formed even when it is unknown: &nbsp; passes and adds nothing, while
    // &1x; is a fault.
    if (!name_start(static_cast<unsigned char>(body[0]))) return fault("a bad entity reference");
    for (; k < body.size(); ++k)
      if (!name_char(static_cast<unsigned char>(body[k]))) return fault("a bad entity reference");
    if (body == "lt") out += '<';
    else if (body == "gt") out += '>';
    else if (body == "amp") out += '&';
    else if (body == "quot") out += '"';
    else if (body == "apos") out += '\'';
    return std::nullopt;
  }

  // Brings line ends to '\n' as XML 1.1 lists them: CR LF, CR NEL, a lone CR, NEL (C2 85) and the
  // line separator (E2 80 A8). Thus "a\r\nb" becomes "a\nb". C2 and E2 are lead bytes in valid
  // UTF-8, so a match cannot begin inside another character. The view handed to the listener lies
  // in buf_ and holds until the next call.
  void emit_text(std::string_view raw, bool verbatim) {
    if (verbatim) {
      ev_.text(raw);
      return;
    }
    buf_.clear();
    for (std::size_t k = 0; k < raw.size();) {
      char c = raw[k];
      if (c == '\r') {
        buf_ += '\n';
        ++k;
        if (k < raw.size() && raw[k] == '\n') ++k;
        else if (raw.substr(k, 2) == "\xC2\x85") k += 2;
        continue;
      }
      if (raw.substr(k, 2) == "\xC2\x85") {
        buf_ += '\n';
        k += 2;
        continue;
      }
      if (raw.substr(k, 3) == "\xE2\x80\xA8") {
        buf_ += '\n';
        k += 3;
        continue;
      }
      buf_ += c;
      ++k;
    }
    ev_.text(buf_);
  }

  // Takes one run of plain text and at most one reference, then returns to run(). A text such as
  // "A&amp;B" therefore reaches the listener in pieces, which it has to join. The reference's
  // character skips the line end conversion, so &#13; stays a carriage return.
  std::optional<std::string> chars() {
    auto b = i_;
    while (i_ < d_.size() && d_[i_] != '<' && d_[i_] != '&') {
      line_ += d_[i_] == '\n';
      ++i_;
    }
    if (i_ > b) emit_text(d_.substr(b, i_ - b), false);
    if (i_ < d_.size() && d_[i_] == '&') {
      std::string one;
      if (auto e = reference(one)) return e;
      ev_.text(one);
    }
    return std::nullopt;
  }

  // stack_ holds views into d_, and the caller owns both the text and the listener.
  std::string_view d_;
  XmlEvents& ev_;
  std::size_t i_ = 0, line_ = 1;
  std::vector<std::string_view> stack_;
  std::vector<XmlAttribute> attrs_;
  std::vector<std::uint32_t> order_;
  std::string buf_;
  bool done_root_ = false, after_root_ = false;
};

// Drops the prefix, so "gpx:trk" reads as "trk". Namespace addresses are not looked at.
std::string_view local(std::string_view name) {
  auto c = name.find(':');
  return c == std::string_view::npos ? name : name.substr(c + 1);
}

bool is_white(char32_t c) {
  return (c >= 9 && c <= 13) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The element's text: Unicode white space trimmed, at most 1000 characters, absent when empty.
std::optional<std::string> field_text(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e) {
    std::size_t k = b;
    if (!is_white(next_char(s, k))) break;
    b = k;
  }
  // Walks back over continuation bytes (10xxxxxx) to the lead byte before decoding. For "A"
  // followed by C2 A0, k steps from 2 to 1, the no-break space is recognised, and e becomes 1.
  while (e > b) {
    std::size_t k = e - 1;
    while (k > b && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    std::size_t j = k;
    if (!is_white(next_char(s, j))) break;
    e = k;
  }
  if (b == e) return std::nullopt;
  std::size_t k = b, n = 0;
  // Counts whole characters, so the cut at 1000 falls between two of them.
  while (k < e && n < 1000) {
    next_char(s, k);
    ++n;
  }
  return std::string(s.substr(b, k - b));
}

constexpr std::size_t kTextLimit = 1 << 20;  // longer texts only lose their tail

// Collects the document from the reader's events. stack_ mirrors the open elements by local name,
// and point_, route_, track_ and seg_ hold whatever is under construction; each is moved into its
// owner when its element ends. skip_depth_ is above zero inside an element that is passed over.
class GpxBuilder : public XmlEvents {
 public:
  explicit GpxBuilder(std::size_t point_limit) : point_limit_(point_limit) {}
  GpxDocument doc;
  bool root_seen = false, not_gpx = false, too_many = false;

  bool wants_more() const override { return !too_many; }

  void start(std::string_view qname, const std::vector<XmlAttribute>& attrs, bool) override {
    // Cleared at each start and end, so an element's text is what followed its last child:
    // <name>a<b/>c</name> gives "c".
    text_.clear();
    auto n = local(qname);
    if (stack_.empty()) {
      // A wrong root does not stop the reading; its content is passed over, and an XML fault
      // further on is still found and reported first.
      if (n != "gpx") not_gpx = true;
      root_seen = true;
    }
    auto parent = stack_.empty() ? std::string_view{} : stack_.back();
    // Inside a passed-over element everything is passed over.
    bool inside_skip = skip_depth_ > 0;
    // Pushed before the element is judged, because end() pops for passed-over elements as well.
    stack_.push_back(n);
    if (inside_skip || not_gpx) {
      // Counts every element opened inside the passed-over one, so the depth returns to zero
      // exactly when that outer element ends.
      ++skip_depth_;
      return;
    }
    // Points, routes, tracks and segments count in their proper place alone. Misplaced ones, a
    // point without usable coordinates and extensions are passed over with all they contain. Other
    // unknown elements are entered, but their children match no parent that end() looks for.
    bool opened = true;
    if (n == "wpt" && parent == "gpx") opened = open_point(attrs);
    else if (n == "rte" && parent == "gpx") route_ = GpxRoute{};
    else if (n == "trk" && parent == "gpx") track_ = GpxTrack{};
    else if (n == "trkseg" && parent == "trk" && track_) seg_ = std::vector<GpxPoint>{};
    else if (n == "rtept" && parent == "rte" && route_) opened = open_point(attrs);
    else if (n == "trkpt" && parent == "trkseg" && seg_) opened = open_point(attrs);
    else if ((n == "wpt" || n == "rtept" || n == "trkpt" || n == "rte" || n == "trk" || n == "trkseg" ||
              n == "extensions"))
      opened = false;
    if (!opened) ++skip_depth_;
  }

  void end(std::string_view) override {
    auto n = stack_.back();
    stack_.pop_back();
    auto parent = stack_.empty() ? std::string_view{} : stack_.back();
    // This must come before the branches below: a rejected point leaves here and cannot be taken
    // for one to store.
    if (skip_depth_ > 0) {
      --skip_depth_;
      text_.clear();
      return;
    }
    // Requires a direct child of the point, so a name nested deeper, as in a link, does not
    // replace the point's own.
    bool in_point = point_ && (parent == "wpt" || parent == "rtept" || parent == "trkpt");
    if (in_point && (n == "name" || n == "desc" || n == "sym" || n == "type")) {
      // When an element is repeated, the last one counts, and an empty last one makes the field
      // absent.
      auto v = field_text(text_);
      (n == "name" ? point_->name : n == "desc" ? point_->desc : n == "sym" ? point_->sym : point_->type) = v;
    } else if (in_point && n == "time") {
      point_->time = parse_gpx_time(text_);
    } else if (parent == "rte" && route_ && (n == "name" || n == "desc")) {
      (n == "name" ? route_->name : route_->desc) = field_text(text_);
    } else if (parent == "trk" && track_ && (n == "name" || n == "desc")) {
      (n == "name" ? track_->name : track_->desc) = field_text(text_);
    } else if (parent == "metadata" && n == "name") {
      doc.name = field_text(text_);
    } else if (parent == "metadata" && n == "time") {
      doc.time = parse_gpx_time(text_);
    } else if (n == "wpt" && parent == "gpx") {
      // The count comes before the move, so a point beyond the limit is dropped, not stored.
      if (point_ && count_point()) doc.waypoints.push_back(std::move(*point_));
      point_.reset();
    } else if (n == "rtept" && parent == "rte") {
      if (point_ && route_ && count_point()) route_->points.push_back(std::move(*point_));
      point_.reset();
    } else if (n == "trkpt" && parent == "trkseg") {
      if (point_ && seg_ && count_point()) seg_->push_back(std::move(*point_));
      point_.reset();
    } else if (n == "trkseg" && parent == "trk") {
      // Segments without a usable point are left out, while routes and tracks are kept even when
      // empty.
      if (seg_ && track_ && !seg_->empty()) track_->segments.push_back(std::move(*seg_));
      seg_.reset();
    } else if (n == "rte" && parent == "gpx") {
      if (route_) doc.routes.push_back(std::move(*route_));
      route_.reset();
    } else if (n == "trk" && parent == "gpx") {
      if (track_) doc.tracks.push_back(std::move(*track_));
      track_.reset();
    }
    text_.clear();
  }

  void text(std::string_view piece) override {
    if (skip_depth_ > 0) return;
    // Pieces are joined up to kTextLimit; the branch below takes the part of the piece that still
    // fits.
    if (text_.size() + piece.size() <= kTextLimit) text_ += piece;
    else if (text_.size() < kTextLimit) text_.append(piece.substr(0, kTextLimit - text_.size()));
  }

 private:
  static std::optional<double> coord(const std::vector<XmlAttribute>& attrs, std::string_view which, double limit) {
    for (auto& a : attrs) {
      // Flagged repeats are ignored, so the first lat or lon counts. Values are not wrapped: 90
      // and 180 are accepted, and a longitude of 180.5 makes the whole point unusable.
      if (a.faulty || local(a.name) != which) continue;
      auto v = parse_double(trim_white_space(a.value));
      if (!v || !std::isfinite(*v) || std::fabs(*v) > limit) return std::nullopt;
      return v;
    }
    return std::nullopt;
  }
  bool open_point(const std::vector<XmlAttribute>& attrs) {
    auto lat = coord(attrs, "lat", 90), lon = coord(attrs, "lon", 180);
    if (!lat || !lon) return false;
    point_ = GpxPoint{*lat, *lon, {}, {}, {}, {}, {}};
    return true;
  }
  // Points kept so far; one past the limit ends the reading.
  bool count_point() {
    // With a limit of 2, the third point sets too_many, and Reader stops after that tag.
    if (++points_ <= point_limit_) return true;
    too_many = true;
    return false;
  }

  std::vector<std::string_view> stack_;
  std::string text_;
  int skip_depth_ = 0;
  std::optional<GpxPoint> point_;
  std::optional<GpxRoute> route_;
  std::optional<GpxTrack> track_;
  std::optional<std::vector<GpxPoint>> seg_;
  std::size_t points_ = 0, point_limit_;
};

void append_coord(std::string& out, double v) {
  char buf[64];
  // Seven decimals of a degree are about one centimetre on the ground.
  int n = std::snprintf(buf, sizeof buf, "%.7f", v);  // "C" locale in the core; never an exponent
  out.append(buf, static_cast<std::size_t>(n));
}

template <typename Text>
void text_element(std::string& out, int level, const char* tag, const Text& v) {
  if (!v) return;
  out.append(static_cast<std::size_t>(level) * 2, ' ');
  out += '<';
  out += tag;
  out += '>';
  out += xml_escape(*v);
  out += "</";
  out += tag;
  out += ">\n";
}

void point_element(std::string& out, int level, const char* tag, const GpxPoint& p) {
  out.append(static_cast<std::size_t>(level) * 2, ' ');
  out += '<';
  out += tag;
  out += " lat=\"";
  append_coord(out, p.lat);
  out += "\" lon=\"";
  // GPX 1.1 takes longitudes from -180 up to but not including 180: the meridian that reads
  // or rounds to 180 is written as -180, the same line.
  std::size_t at = out.size();
  append_coord(out, p.lon);
  // Compares the printed text, not the number, so that 179.99999996, which rounds up while
  // printing, is caught too.
  if (std::string_view(out).substr(at) == "180.0000000") out.replace(at, std::string::npos, "-180.0000000");
  out += '"';
  auto time = p.time ? format_gpx_time(*p.time) : std::nullopt;
  // A point with nothing but its position becomes a single self-closed tag. A time that cannot be
  // formatted counts as absent.
  if (!time && !p.name && !p.desc && !p.sym && !p.type) {
    out += "/>\n";
    return;
  }
  out += ">\n";
  // The GPX 1.1 schema fixes this order of child elements.
  text_element(out, level + 1, "time", time);
  text_element(out, level + 1, "name", p.name);
  text_element(out, level + 1, "desc", p.desc);
  text_element(out, level + 1, "sym", p.sym);
  text_element(out, level + 1, "type", p.type);
  out.append(static_cast<std::size_t>(level) * 2, ' ');
  out += "</";
  out += tag;
  out += ">\n";
}

// The strict check on which the looser decoders here rely, since they take the length from the
// lead byte without looking at the others.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      v = (v << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, numbers above U+10FFFF and surrogates: C0 80 would decode to 0, and
    // ED A0 80 to U+D800.
    if ((n == 2 && v < 0x80) || (n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
        (v >= 0xD800 && v <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

// 1000000 as 1,000,000.
std::string group_thousands(std::size_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // The test on k avoids a leading comma: 100000 has six digits, which would match at once.
    if (k && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

}  // namespace

std::optional<std::string> read_xml(std::string_view doc, XmlEvents& events) {
  if (!valid_utf8(doc)) return std::string("the text is not valid UTF-8");
  // The byte-order mark would otherwise be reported as text before the first element.
  if (doc.substr(0, 3) == "\xEF\xBB\xBF") doc.remove_prefix(3);
  return Reader(doc, events).run();
}

// Absent text prints differently from empty text, which shows as a pair of quotes.
void PrintTo(const GpxText& t, std::ostream* os) { *os << (t ? "\"" + *t + "\"" : std::string("(absent)")); }

std::string GpxError::text() const {
  if (kind == TooManyPoints) return "it holds more than " + group_thousands(point_limit) + " points";
  return kind == NotGpx ? "not a GPX file" : "not readable as XML: " + xml_message;
}

std::variant<GpxDocument, GpxError> parse_gpx(std::string_view text, std::size_t point_limit) {
  GpxBuilder b(point_limit);
  // The order of the checks decides the message. XML faults come first; after an early stop there
  // is no fault, so too_many has to be asked next. Empty input has no root and ends as NotGpx.
  if (auto e = read_xml(text, b)) return GpxError{GpxError::Xml, *e, 0};
  if (b.too_many) return GpxError{GpxError::TooManyPoints, {}, point_limit};
  if (!b.root_seen || b.not_gpx) return GpxError{GpxError::NotGpx, {}, 0};
  // The document is a member of b, so without the move it would be copied.
  return std::move(b.doc);
}

namespace {

enum class Declared { Other, Latin1, Windows1252 };

// The encoding named by the XML declaration at the very start, for the two single-byte ones
// that files from other programs carry; every other name is read as UTF-8.
Declared declared_encoding(std::string_view bytes) {
  // With a byte-order mark in front this comparison fails, so the declaration is not considered.
  if (bytes.substr(0, 5) != "<?xml") return Declared::Other;
  auto end = bytes.find("?>");
  if (end == std::string_view::npos || end > 512) return Declared::Other;
  std::string_view decl = bytes.substr(5, end - 5);
  auto at = decl.find("encoding");
  if (at == std::string_view::npos) return Declared::Other;
  decl.remove_prefix(at + 8);
  auto skip = [&] {
    while (!decl.empty() && (decl[0] == ' ' || decl[0] == '\t' || decl[0] == '\r' || decl[0] == '\n'))
      decl.remove_prefix(1);
  };
  skip();
  if (decl.empty() || decl[0] != '=') return Declared::Other;
  decl.remove_prefix(1);
  skip();
  if (decl.empty() || (decl[0] != '"' && decl[0] != '\'')) return Declared::Other;
  auto close = decl.find(decl[0], 1);
  if (close == std::string_view::npos) return Declared::Other;
  std::string name;
  // Folds spellings together: "ISO-8859-1" and "iso_8859-1" both become "iso88591".
  for (char c : decl.substr(1, close - 1))
    if (c != '-' && c != '_' && c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* n : {"iso88591", "latin1", "l1", "isoir100", "cp819", "ibm819", "csisolatin1", "iso88591:1987"})
    if (name == n) return Declared::Latin1;
  for (const char* n : {"windows1252", "cp1252", "xcp1252", "cswindows1252"})
    if (name == n) return Declared::Windows1252;
  return Declared::Other;
}

// Windows-1252 at 0x80 to 0x9F; 0 where the code page has no character, which then reads as
// the control character of that number, as other readers take it.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string decode_single_byte(std::string_view bytes, Declared as) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else if (as == Declared::Windows1252 && b < 0xA0) {
      const char16_t c = kWindows1252[b - 0x80];
      append_utf8(out, c ? char32_t{c} : char32_t{b});
    } else {
      // A Latin-1 byte is its own code point: E9 is U+00E9 and comes out as C3 A9.
      append_utf8(out, b);
    }
  }
  return out;
}

}  // namespace

std::string decode_gpx_bytes(std::string bytes) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  // The first two bytes tell UTF-16 and its byte order: FF FE is little-endian, FE FF big-endian.
  // For such files the XML declaration is not consulted; the result is UTF-8 whatever encoding it
  // names, and Reader skips the declaration.
  bool le = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  bool be = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  if (!le && !be) {
    // A UTF-8 byte-order mark outranks the declaration, as in XML.
    if (const auto as = declared_encoding(bytes); as != Declared::Other) return decode_single_byte(bytes, as);
    return valid_utf8(bytes) ? std::move(bytes) : replace_invalid_utf8(bytes);
  }
  auto unit = [&](std::size_t k) -> char32_t {
    return le ? byte(k) | (byte(k + 1) << 8) : (byte(k) << 8) | byte(k + 1);
  };
  std::string out;
  out.reserve(bytes.size() / 2 * 3 / 2);
  std::size_t k = 2;
  for (; k + 1 < bytes.size(); k += 2) {
    char32_t c = unit(k);
    // Joins a surrogate pair when both units are there in full: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = U+1F600. The extra k += 2 and the loop's own step pass over all four bytes.
    if (c >= 0xD800 && c <= 0xDBFF && k + 3 < bytes.size()) {
      char32_t low = unit(k + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        k += 2;
        continue;
      }
    }
    // A surrogate without its partner cannot be told; it becomes the replacement character.
    append_utf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
  }
  if (k < bytes.size()) append_utf8(out, 0xFFFD);  // an odd byte at the end
  return out;
}

std::string xml_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t b = i;
    char32_t c = next_char(s, i);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Leaves out control characters other than tab and line feed, and U+FFFE and U+FFFF, so
        // carriage returns go as well. Everything else is copied as its original bytes.
        if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) break;
        out.append(s.substr(b, i - b));
    }
  }
  return out;
}

// Days from 1970-01-01 in the Gregorian calendar, negative before it. Years are counted from
// March, which puts the leap day at the end, and grouped in eras of 400 years or 146097 days. For
// 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: -1 belongs
  // to era -1.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, through the same steps backwards. Day 0 gives doe 135080, yoe
// 369, doy 306 and mp 10, which is January counted from March, and so 1970-01-01.
CivilDate civil_from_days(long long z) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  // Takes out the leap days collected so far, so that dividing by 365 gives the year within the
  // era, 0 to 399.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so the calendar year is one
  // higher.
  return {y + (m <= 2), m, d};
}

std::optional<std::string> format_gpx_time(double unix) {
  // Keeps the cast to long long below within range; NaN and infinity give no text either.
  if (!std::isfinite(unix) || std::fabs(unix) > 1e15) return std::nullopt;
  long long t = static_cast<long long>(std::round(unix));
  // Rounds down for times before 1970, so the seconds of the day stay between 0 and 86399: -1 is
  // day -1 and second 86399, printed as 1969-12-31T23:59:59Z.
  long long days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
  long long sod = t - days * 86400;
  auto c = civil_from_days(days);
  // Keeps the year at four digits, on which local_date_parts relies when it cuts the text at fixed
  // positions.
  if (c.year < 0 || c.year > 9999) return std::nullopt;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", c.year, c.month, c.day, sod / 3600,
                sod / 60 % 60, sod % 60);
  return std::string(buf);
}

namespace {
std::optional<long long> small_int(std::string_view s, bool allow_sign) {
  if (!s.empty() && (s[0] == '+' || (allow_sign && s[0] == '-'))) {
    bool neg = s[0] == '-';
    s.remove_prefix(1);
    auto v = small_int(s, false);
    if (v && neg) return -*v;
    return v;
  }
  // Nine digits at most cannot overflow. Leading zeros are fine: "007" is 7.
  if (s.empty() || s.size() > 9) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}
}  // namespace

std::optional<double> parse_gpx_time(std::string_view text) {
  auto s = trim_white_space(text);
  // Date and time may be parted by a space or a T in either case; a date alone gives no time.
  auto cut = s.find_first_of(" Tt");
  if (cut == std::string_view::npos) return std::nullopt;
  auto date = s.substr(0, cut), time = s.substr(cut + 1);
  std::string_view f[3];
  for (int k = 0; k < 3; ++k) {
    auto dash = date.find('-');
    if (k < 2 && dash == std::string_view::npos) return std::nullopt;
    f[k] = k < 2 ? date.substr(0, dash) : date;
    if (k < 2) date.remove_prefix(dash + 1);
  }
  if (f[2].find('-') != std::string_view::npos) return std::nullopt;
  auto y = small_int(f[0], false), mo = small_int(f[1], false), d = small_int(f[2], false);
  // The day is checked against 31, not against the month. Below, it is added to the first of the
  // month, so 2023-02-30 reads as 2 March.
  if (!y || !mo || !d || *y > 9999 || *mo < 1 || *mo > 12 || *d < 1 || *d > 31) return std::nullopt;
  double offset = 0;
  if (!time.empty() && (time.back() == 'Z' || time.back() == 'z')) {
    time.remove_suffix(1);
  } else if (auto sign = time.find_last_of("+-"); sign != std::string_view::npos) {
    // Only the digits count, so +05:30 and +0530 are the same and +02 is whole hours; +5 is
    // refused. Without Z or an offset the time is taken as UTC.
    std::string digits;
    for (char c : time.substr(sign + 1))
      if (c >= '0' && c <= '9') digits += c;
    if (digits.size() != 2 && digits.size() != 4) return std::nullopt;
    double h = (digits[0] - '0') * 10 + (digits[1] - '0');
    double m = digits.size() == 4 ? (digits[2] - '0') * 10 + (digits[3] - '0') : 0;
    // The offset is later subtracted: 12:00+02:00 has offset 7200 and is 10:00 UTC.
    offset = (time[sign] == '-' ? -1 : 1) * (h * 3600 + m * 60);
    time = time.substr(0, sign);
  }
  std::string_view t[3];
  int n = 0;
  while (true) {
    if (n == 3) return std::nullopt;
    auto colon = time.find(':');
    t[n++] = time.substr(0, colon);
    if (colon == std::string_view::npos) break;
    time.remove_prefix(colon + 1);
  }
  // Hours and minutes are required, while seconds may be missing and count as 0.
  if (n < 2) return std::nullopt;
  auto hh = small_int(t[0], true), mm = small_int(t[1], true);
  if (!hh || !mm || *hh < 0 || *hh > 23 || *mm < 0 || *mm > 59) return std::nullopt;
  double sec = 0;
  if (n == 3) {
    auto v = parse_double(t[2]);
    // Values below 61 allow for a leap second: 23:59:60 comes out as midnight of the next day.
    // Written this way round, the test refuses NaN as well.
    if (!v || !(*v >= 0 && *v < 61)) return std::nullopt;
    sec = *v;
  }
  double days = static_cast<double>(days_from_civil(*y, static_cast<unsigned>(*mo), 1) + (*d - 1));
  return days * 86400 + static_cast<double>(*hh * 3600 + *mm * 60) - offset + sec;
}

// Writes what GpxDocument holds, so elements that the reader passes over, such as extensions, are
// not in the output. Waypoints, routes and tracks follow in the order the schema asks for.
std::string write_gpx(const GpxDocument& doc) {
  std::string out;
  out.reserve(160 + doc.waypoints.size() * 48);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<gpx version=\"1.1\" creator=\"Tidelark Navorin\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  auto time = doc.time ? format_gpx_time(*doc.time) : std::nullopt;
  // Without a name or a time that can be formatted there is no metadata element at all.
  if (doc.name || time) {
    out += "  <metadata>";
    if (doc.name) out += "<name>" + xml_escape(*doc.name) + "</name>";
    if (time) out += "<time>" + *time + "</time>";
    out += "</metadata>\n";
  }
  for (auto& w : doc.waypoints) point_element(out, 1, "wpt", w);
  for (auto& r : doc.routes) {
    out += "  <rte>\n";
    text_element(out, 2, "name", r.name);
    text_element(out, 2, "desc", r.desc);
    for (auto& p : r.points) point_element(out, 2, "rtept", p);
    out += "  </rte>\n";
  }
  for (auto& t : doc.tracks) {
    out += "  <trk>\n";
    text_element(out, 2, "name", t.name);
    text_element(out, 2, "desc", t.desc);
    for (auto& seg : t.segments) {
      // An empty segment is left out, as it is on reading, while a route or track without points
      // is still written.
      if (seg.empty()) continue;
      out += "    <trkseg>\n";
      for (auto& p : seg) point_element(out, 3, "trkpt", p);
      out += "    </trkseg>\n";
    }
    out += "  </trk>\n";
  }
  out += "</gpx>\n";
  return out;
}

}  // namespace navorin::routes
