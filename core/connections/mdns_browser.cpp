// A small multicast DNS querier for DNS-SD browsing: asks for the PTR records of the browsed
// service types, keeps what the answers (and unasked announcements) say, and reports a
// service once its SRV target has an IPv4 address. Goodbyes (PTR with TTL 0) remove it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <set>

#include "connections/mdns.h"
#include "connections/mdns_wire.h"

namespace navorin::connections {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint16_t kMdnsPort = 5353;
constexpr std::uint32_t kMdnsGroup = 0xE00000FBu;  // 224.0.0.251
constexpr std::size_t kMostNames = 256;

// Two passes: first the shared mDNS port with the group joined, then a port the system picks. A
// failed bind or join closes its descriptor before the next pass, so none leaks; a failed socket()
// ends both passes at once. The caller owns the result, and -1 means neither pass worked.
int open_socket() {
  for (bool shared : {true, false}) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    // Sharing 5353 also hears announcements; an ephemeral port gets unicast answers only.
    at.sin_port = htons(shared ? kMdnsPort : 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      ::close(fd);
      continue;
    }
    if (shared) {
      ip_mreq group{};
      group.imr_multiaddr.s_addr = htonl(kMdnsGroup);
      group.imr_interface.s_addr = htonl(INADDR_ANY);
      if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        ::close(fd);
        continue;
      }
    }
    // Loopback lets a responder on this same device hear the query.
    unsigned char ttl = 255, loop = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    return fd;
  }
  return -1;
}

class NativeBrowser;

// Holds the browser by reference, so the browser must outlive the receivers it hands out.
class NativeReceiver : public BrowseReceiver {
 public:
  NativeReceiver(NativeBrowser& b, std::string type) : browser_(b), type_(std::move(type)) {}
  BrowseEvent receive(std::chrono::milliseconds limit) override;

 private:
  NativeBrowser& browser_;
  std::string type_;
};

// One socket and one set of caches serve all browsed types. Whichever receiver is waiting reads
// the socket for the others too, and take() sorts the events into a queue per type. There is no
// lock here, so calls must not overlap across threads.
class NativeBrowser : public MdnsBrowser {
 public:
  explicit NativeBrowser(int fd) : fd_(fd) {}
  ~NativeBrowser() override { shutdown(); }

  std::unique_ptr<BrowseReceiver> browse(const std::string& type) override {
    if (fd_ < 0) return nullptr;
    const auto key = mdns_lower(type);
    browsing_.insert(key);
    queues_[key];
    // A new type makes the next query due at once and restarts the backoff, for the types already
    // browsed too.
    next_query_ = Clock::now();
    interval_ = std::chrono::seconds(1);
    return std::make_unique<NativeReceiver>(*this, key);
  }
  void stop_browse(const std::string& type) override { browsing_.erase(mdns_lower(type)); }
  void shutdown() override {
    if (fd_ >= 0) ::close(fd_);
    // The -1 keeps the destructor from closing the descriptor a second time and turns later waits
    // into BrowseClosed.
    fd_ = -1;
  }

  BrowseEvent next(const std::string& type, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
      // The queue is looked at first, so events already read are delivered even after a stop or
      // shutdown, and one read just as the limit runs out still wins over the timeout.
      auto& q = queues_[type];
      if (!q.empty()) {
        auto e = std::move(q.front());
        q.pop_front();
        return e;
      }
      if (fd_ < 0 || !browsing_.count(type)) return BrowseClosed{};
      auto now = Clock::now();
      if (now >= next_query_) {
        send_query();
        // While a receiver keeps waiting, queries go out at about 0, 1, 3, 7 and 11 seconds: the
        // gap doubles from one second and stays at four.
        next_query_ = now + interval_;
        interval_ = std::min<Clock::duration>(interval_ * 2, std::chrono::seconds(4));
      }
      if (now >= end) return BrowseTimeout{};
      auto wait = std::min(end, next_query_) - now;
      pollfd p{fd_, POLLIN, 0};
      // duration_cast rounds down, so without the added millisecond a wait of 0.4 ms would become
      // poll(0) and the loop would spin.
      int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1;
      if (::poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) read_all();
    }
  }

 private:
  void send_query() {
    std::vector<std::pair<std::string, std::uint16_t>> questions;
    for (auto& t : browsing_) questions.emplace_back(t, kDnsPtr);
    // A target whose address never came with the answers is asked for directly.
    for (auto& [instance, srv] : srv_)
      if (!a_.count(mdns_lower(srv.target))) questions.emplace_back(srv.target, kDnsA);
    if (questions.empty()) return;
    auto packet = mdns_query(questions);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kMdnsPort);
    to.sin_addr.s_addr = htonl(kMdnsGroup);
    ::sendto(fd_, packet.data(), packet.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  void read_all() {
    std::vector<unsigned char> buf(9000);
    // The bound hands control back to next() after 64 datagrams, so a steady stream can't keep it
    // from its time limit.
    for (int n = 0; n < 64; ++n) {
      auto got = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
      if (got <= 0) return;
      auto records = parse_mdns_response(std::string_view(reinterpret_cast<const char*>(buf.data()), got));
      if (records) take(*records);
    }
  }

  // Room for a new name in one of the caches; a flood of names is simply not remembered.
  template <typename Map>
  static bool room(const Map& m, const std::string& key) {
    // A known key passes even when the map is full, so names already held can still be updated.
    return m.size() < kMostNames || m.count(key);
  }

  void take(const std::vector<MdnsRecord>& records) {
    for (auto& r : records) {
      const auto key = mdns_lower(r.name);
      if (r.type == kDnsPtr) {
        const auto type = key;
        if (!browsing_.count(type)) continue;
        const auto instance = mdns_lower(r.target);
        // A goodbye is passed on only for a service that was reported before; one still waiting
        // for its SRV or address goes without an event.
        if (r.ttl == 0) {
          if (instances_.erase(instance) && emitted_.erase(instance))
            queues_[type].push_back(RemovedService{type, r.target});
        } else if (room(instances_, instance)) {
          instances_[instance] = {type, r.target};
        }
      } else if (r.type == kDnsSrv) {
        if (r.ttl == 0) srv_.erase(key);
        else if (room(srv_, key)) srv_[key] = Srv{r.target, r.port};
      } else if (r.type == kDnsTxt) {
        if (room(txt_, key)) txt_[key] = r.txt;
      } else if (r.type == kDnsA) {
        if (!room(a_, key)) continue;
        auto& set = a_[key];
        if (r.ttl == 0) set.erase(r.address);
        else if (set.size() < 16) set.insert(r.address);
        // An entry in a_ must mean at least one address: send_query() asks again for targets that
        // have none, and the loop below takes a found entry as resolved.
        if (set.empty()) a_.erase(key);
      }
    }
    // Runs after the whole packet is cached, so the order of its records doesn't matter, and
    // covers each known instance, so an A record in a later packet can complete a service whose
    // PTR and SRV came earlier.
    for (auto& [instance, seen] : instances_) {
      auto s = srv_.find(instance);
      if (s == srv_.end()) continue;
      auto a = a_.find(mdns_lower(s->second.target));
      if (a == a_.end()) continue;
      ResolvedService r;
      r.full_name = seen.second;
      r.host_name = s->second.target;
      r.port = s->second.port;
      r.addresses.assign(a->second.begin(), a->second.end());
      if (auto t = txt_.find(instance); t != txt_.end()) r.txt = t->second;
      auto& last = emitted_[instance];
      // Repeated queries bring the same answers back; only a changed host, port, address set or
      // TXT is reported again.
      if (last && last->host_name == r.host_name && last->port == r.port && last->addresses == r.addresses &&
          last->txt == r.txt)
        continue;
      last = r;
      queues_[seen.first].push_back(std::move(r));
    }
  }

  struct Srv {
    std::string target;
    std::uint16_t port = 0;
  };
  int fd_;
  std::set<std::string> browsing_;
  std::map<std::string, std::deque<BrowseEvent>> queues_;
  std::map<std::string, std::pair<std::string, std::string>> instances_;  // instance -> {type, name}
  std::map<std::string, Srv> srv_;
  std::map<std::string, std::map<std::string, std::string>> txt_;
  std::map<std::string, std::set<std::uint32_t>> a_;
  // What was last reported. Its keys are also in instances_, so the cap on that map bounds this
  // one.
  std::map<std::string, std::optional<ResolvedService>> emitted_;
  Clock::time_point next_query_ = Clock::now();
  Clock::duration interval_ = std::chrono::seconds(1);
};

BrowseEvent NativeReceiver::receive(std::chrono::milliseconds limit) { return browser_.next(type_, limit); }

}  // namespace

std::unique_ptr<MdnsBrowser> system_mdns_browser() {
  int fd = open_socket();
  if (fd < 0) return nullptr;
  return std::make_unique<NativeBrowser>(fd);
}

}  // namespace navorin::connections
