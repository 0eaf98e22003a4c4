// Trust on first use for Signal K servers' TLS certificates: the first certificate seen is
// pinned by its SHA-256 fingerprint; later only the same one, or one that the system's trusted
// authorities vouch for under the server's name, is accepted. The verifier reports what it saw.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/ssl/context.hpp>

namespace navorin::connections {

// Written by the verifier during one handshake, read by the opener after it.
struct SeenCertSlot {
  std::mutex mutex;
  std::optional<std::string> fingerprint;
  bool refused = false;  // the verifier refused a certificate that didn't match the pin
  std::optional<std::string> seen() {
    std::lock_guard l(mutex);
    return fingerprint;
  }
  bool was_refused() {
    std::lock_guard l(mutex);
    return refused;
  }
};

struct Pinned {
  std::optional<std::string> pin;
  std::shared_ptr<SeenCertSlot> seen = std::make_shared<SeenCertSlot>();
};

inline constexpr std::string_view kCertChangedText = "the server's certificate has changed";

// 64 lower-case hexadecimal digits of the SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

// A TLS client context whose only judge of the server certificate is `pinned` (which must
// outlive every connection made with it): safe default versions, TLS 1.2 at least, no client
// certificate. Throws boost::system::system_error when the library can't set it up.
boost::asio::ssl::context pinned_tls_context(Pinned& pinned);

// Names the server on one connection (SNI for a DNS name, and the name or address the system
// check expects); the error text when the host is neither a DNS name nor an IP literal.
std::optional<std::string> set_tls_server_name(void* ssl, std::string_view host);

// The process's store of the system's trusted authorities; null when none could be loaded.
// Honours SSL_CERT_FILE and SSL_CERT_DIR as the TLS library does.
void* system_trust_store();

}  // namespace navorin::connections
