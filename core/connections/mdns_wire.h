// The DNS message form that multicast DNS uses: reading the records of a response (name
// compression included, every length checked) and writing a query.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navorin::connections {

inline constexpr std::uint16_t kDnsA = 1, kDnsPtr = 12, kDnsTxt = 16, kDnsSrv = 33;

struct MdnsRecord {
  std::string name;  // dotted, with the final '.'
  std::uint16_t type = 0;
  std::uint32_t ttl = 0;
  std::string target;     // PTR and SRV
  std::uint16_t port = 0;  // SRV
  std::uint32_t address = 0;  // A, host byte order
  std::map<std::string, std::string> txt;  // TXT: key (lowered) -> value; a key alone gives ""
};

// The answer, authority and additional records of a response; nothing for a query or a
// message that is cut short or malformed. Records of other types are left out.
std::optional<std::vector<MdnsRecord>> parse_mdns_response(std::string_view message);
std::string mdns_query(const std::vector<std::pair<std::string, std::uint16_t>>& questions);
std::string mdns_lower(std::string_view name);

}  // namespace navorin::connections
