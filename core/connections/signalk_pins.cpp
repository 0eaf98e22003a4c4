/*
 * Decides whether a server's certificate is accepted during a TLS handshake, first by its pinned
 * fingerprint and then by the system's authorities. A context from pinned_tls_context hands each
 * handshake to verify_chain. Before that handshake, set_tls_server_name has to run on the
 * connection, because the fallback check compares the certificate with the name or address set
 * there. verify_chain leaves what it saw in the shared SeenCertSlot, under the slot's mutex.
 */
#include "connections/signalk_pins.h"

#include <array>
#include <cctype>

#include <boost/asio/ip/address.hpp>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace navorin::connections {

namespace {

std::string hex(const unsigned char* p, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

std::optional<std::string> cert_fingerprint(X509* cert) {
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, so it is released with
  // OPENSSL_free, and only after the hash has read it.
  const int n = i2d_X509(cert, &der);
  if (n <= 0) return std::nullopt;
  auto out = sha256_hex(std::string_view(reinterpret_cast<const char*>(der), static_cast<std::size_t>(n)));
  OPENSSL_free(der);
  return out;
}

// Replaces the library's whole chain check: the pin decides, then the system's authorities.
int verify_chain(X509_STORE_CTX* ctx, void* arg) {
  auto* pinned = static_cast<Pinned*>(arg);
  X509* cert = X509_STORE_CTX_get0_cert(ctx);
  std::optional<std::string> seen = cert ? cert_fingerprint(cert) : std::nullopt;
  {
    std::lock_guard l(pinned->seen->mutex);
    pinned->seen->fingerprint = seen;
    // Reset on every handshake, so that a slot used again doesn't carry an earlier refusal.
    pinned->seen->refused = false;
  }
  if (!seen) {
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_UNSPECIFIED);
    return 0;
  }
  // Without a pin this is a first contact: the certificate is accepted, and the slot now holds the
  // fingerprint to pin.
  if (!pinned->pin || *pinned->pin == *seen) {
    X509_STORE_CTX_set_error(ctx, X509_V_OK);
    return 1;
  }
  // The context already carries the untrusted chain, the server name and the time; it checks
  // against the system store when there is one.
  if (system_trust_store() && X509_verify_cert(ctx) == 1) return 1;
  {
    std::lock_guard l(pinned->seen->mutex);
    pinned->seen->refused = true;
  }
  X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
  return 0;
}

bool dns_name(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  if (h.back() == '.') h.remove_suffix(1);
  std::size_t label = 0;
  bool all_digits_or_dots = true;
  // Running to i == h.size() closes the last label too. In "a..b" the second dot finds label at 0
  // and the name is refused, which also keeps h[i - 1] inside the string.
  for (std::size_t i = 0; i <= h.size(); ++i) {
    if (i == h.size() || h[i] == '.') {
      if (label == 0 || label > 63) return false;
      if (h[i - 1] == '-' || h[i - label] == '-') return false;
      label = 0;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(h[i]);
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
    if (!std::isdigit(c)) all_digits_or_dots = false;
    ++label;
  }
  return !all_digits_or_dots;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md.data(), &n, EVP_sha256(), nullptr);
  return hex(md.data(), n);
}

void* system_trust_store() {
  // Built once per process, on first use; a failure is remembered as well and not tried again.
  static X509_STORE* store = [] {
    X509_STORE* s = X509_STORE_new();
    if (!s) return static_cast<X509_STORE*>(nullptr);
    if (X509_STORE_set_default_paths(s) != 1) {
      X509_STORE_free(s);
      return static_cast<X509_STORE*>(nullptr);
    }
    return s;
  }();
  return store;
}

boost::asio::ssl::context pinned_tls_context(Pinned& pinned) {
  boost::asio::ssl::context ctx(boost::asio::ssl::context::tls_client);
  SSL_CTX* native = ctx.native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  ctx.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_compression);
  // set1 takes its own reference, so freeing a context leaves the shared store alive.
  if (auto* store = static_cast<X509_STORE*>(system_trust_store())) SSL_CTX_set1_cert_store(native, store);
  // With SSL_VERIFY_NONE a client would carry on with the handshake even after verify_chain
  // returned 0.
  SSL_CTX_set_verify(native, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(native, verify_chain, &pinned);
  return ctx;
}

std::optional<std::string> set_tls_server_name(void* ssl_handle, std::string_view host) {
  auto* ssl = static_cast<SSL*>(ssl_handle);
  std::string h(host);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  boost::system::error_code ec;
  auto addr = boost::asio::ip::make_address(h, ec);
  if (!ec) {
    // An address is matched against the certificate's IP entries, and no SNI is set, since SNI
    // carries DNS names only.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), addr.to_string().c_str());
    return std::nullopt;
  }
  if (!dns_name(h)) return "name: invalid DNS name \"" + std::string(host) + "\"";
  SSL_set_tlsext_host_name(ssl, h.c_str());
  SSL_set1_host(ssl, h.c_str());
  return std::nullopt;
}

}  // namespace navorin::connections
