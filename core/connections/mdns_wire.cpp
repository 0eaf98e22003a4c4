/*
 * Turns the bytes of a DNS response into records and a list of questions into a query packet.
 * Parsing runs one Reader over the whole message and a second one over each record's data; a read
 * out of bounds marks its Reader as failed, and one failure refuses the whole message, so a caller
 * gets all the kept records or none.
 */
#include "connections/mdns_wire.h"

#include "base/base.h"

namespace navorin::connections {

namespace {

// Failure sticks: once ok is false, number() gives 0 and name() gives nothing, so several fields
// can be read in a row and checked once.
struct Reader {
  std::string_view m;
  std::size_t at = 0;
  bool ok = true;

  std::uint32_t number(int bytes) {
    if (!ok || at + bytes > m.size()) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(m[at++]);
    return v;
  }

  // A name at `from`; compression pointers may only point backwards, which also ends loops.
  std::optional<std::string> name_at(std::size_t from, std::size_t* end) const {
    std::string out;
    // Each jump must land below the one before, and the first below the name's own start, so a
    // chain of pointers has to run out.
    std::size_t p = from, limit = from;
    bool jumped = false;
    for (int labels = 0; labels < 128; ++labels) {
      if (p >= m.size()) return std::nullopt;
      const auto len = static_cast<unsigned char>(m[p]);
      if (len == 0) {
        // The end is fixed at the first pointer or at the closing zero. Reading goes on after the
        // pointer, not after the place it leads to.
        if (!jumped) *end = p + 1;
        if (out.empty()) out = ".";
        return out;
      }
      if ((len & 0xC0) == 0xC0) {
        if (p + 1 >= m.size()) return std::nullopt;
        // The low 14 bits are the offset from the start of the message: 0xC0 0x1D gives 29.
        const std::size_t to = ((len & 0x3F) << 8) | static_cast<unsigned char>(m[p + 1]);
        if (!jumped) *end = p + 2;
        jumped = true;
        if (to >= limit) return std::nullopt;
        limit = to;
        p = to;
        continue;
      }
      if ((len & 0xC0) != 0 || p + 1 + len > m.size()) return std::nullopt;
      out.append(m.substr(p + 1, len));
      out += '.';
      if (out.size() > 1024) return std::nullopt;
      p += 1 + len;
    }
    return std::nullopt;
  }

  std::optional<std::string> name() {
    if (!ok) return std::nullopt;
    std::size_t end = at;
    auto n = name_at(at, &end);
    if (!n) ok = false;
    else at = end;
    return n;
  }
};

}  // namespace

std::string mdns_lower(std::string_view name) { return ascii_lower(name); }

std::optional<std::vector<MdnsRecord>> parse_mdns_response(std::string_view message) {
  Reader r{message};
  r.number(2);
  const auto flags = r.number(2);
  const auto questions = r.number(2);
  // Only the sum is used, so it doesn't matter which of the three reads runs first.
  const auto records = r.number(2) + r.number(2) + r.number(2);
  if (!r.ok || !(flags & 0x8000)) return std::nullopt;
  for (std::uint32_t i = 0; i < questions && r.ok; ++i) {
    r.name();
    r.number(4);
  }
  std::vector<MdnsRecord> out;
  for (std::uint32_t i = 0; i < records && r.ok; ++i) {
    MdnsRecord rec;
    auto name = r.name();
    rec.type = static_cast<std::uint16_t>(r.number(2));
    r.number(2);  // class, with the cache-flush bit
    rec.ttl = r.number(4);
    const auto length = r.number(2);
    // r.ok also vouches for the name, which is dereferenced below.
    if (!r.ok || r.at + length > message.size()) return std::nullopt;
    const std::size_t data = r.at, data_end = r.at + length;
    rec.name = *name;
    // Cut at the end of this record but not at its start: pointers count from the start of the
    // message, while no read may run into the next record.
    Reader d{message.substr(0, data_end), data};
    bool keep = true;
    switch (rec.type) {
      case kDnsA:
        if (length != 4) return std::nullopt;
        rec.address = d.number(4);
        break;
      case kDnsPtr:
        if (auto t = d.name()) rec.target = *t;
        break;
      case kDnsSrv: {
        d.number(4);  // priority, weight
        rec.port = static_cast<std::uint16_t>(d.number(2));
        if (auto t = d.name()) rec.target = *t;
        break;
      }
      case kDnsTxt:
        while (d.ok && d.at < data_end) {
          const auto n = d.number(1);
          if (!d.ok || d.at + n > data_end) {
            d.ok = false;
            break;
          }
          auto item = message.substr(d.at, n);
          d.at += n;
          if (item.empty() || item.front() == '=') continue;
          auto eq = item.find('=');
          auto key = mdns_lower(item.substr(0, eq));
          if (!rec.txt.count(key)) rec.txt[key] = eq == std::string_view::npos ? "" : std::string(item.substr(eq + 1));
        }
        break;
      default:
        // The record is left out, but its data is still stepped over below.
        keep = false;
    }
    if (!d.ok) return std::nullopt;
    r.at = data_end;
    if (keep) out.push_back(std::move(rec));
  }
  // Catches a failure among the questions, after which the record loop doesn't run at all.
  if (!r.ok) return std::nullopt;
  return out;
}

std::string mdns_query(const std::vector<std::pair<std::string, std::uint16_t>>& questions) {
  std::string out;
  auto put16 = [&](unsigned v) {
    out += static_cast<char>((v >> 8) & 255);
    out += static_cast<char>(v & 255);
  };
  put16(0), put16(0), put16(static_cast<unsigned>(questions.size())), put16(0), put16(0), put16(0);
  for (auto& [name, type] : questions) {
    std::string_view rest = name;
    while (!rest.empty()) {
      auto dot = rest.find('.');
      // 63 is the longest label, as a length with either of its top two bits set would no longer
      // read as one.
      auto label = rest.substr(0, dot).substr(0, 63);
      // Skipping empty labels lets a name come with or without its final dot: "a.local." gives 1 a
      // 5 local 0.
      if (!label.empty()) {
        out += static_cast<char>(label.size());
        out.append(label);
      }
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    out += '\0';
    put16(type), put16(1);
  }
  return out;
}

}  // namespace navorin::connections
