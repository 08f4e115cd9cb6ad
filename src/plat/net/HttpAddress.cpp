/*
 * Splits an http or https address into scheme, host, port and rest, and tells where it leads.
 * Parse refuses spaces and control characters, cuts at "://" and at the first "/", "?" or "#",
 * then divides what lies between into host and port. origin and isLoopback rely on the lower-case,
 * bracket-free host that Parse leaves.
 */
#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "plat/net/Http.h"

namespace plat {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool HasForbiddenCharacter(std::string_view url) {
  for (unsigned char c : url) {
    // Bytes from 0x80 up pass because they are read as unsigned; as negative chars they would fall
    // below 0x20.
    if (c <= 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::optional<int> ParsePort(std::string_view text) {
  // Five digits at most keep the sum at 99999 or less, so it cannot overflow before the range
  // check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<HttpAddress> HttpAddress::Parse(std::string_view url) {
  if (HasForbiddenCharacter(url)) return std::nullopt;
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  HttpAddress a;
  a.scheme = Lower(url.substr(0, sep));
  if (a.scheme != "http" && a.scheme != "https") return std::nullopt;
  std::string_view rest = url.substr(sep + 3);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  a.rest = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host;
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
      // Empty port text means the default port further down, so "[::1]:" has to be refused here.
      if (portText.empty()) return std::nullopt;
    }
  } else {
    // An IPv6 address needs its brackets: "fe80::1" splits into host "fe80" and port text ":1",
    // which ParsePort refuses.
    size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return std::nullopt;
    }
  }
  if (host.empty()) return std::nullopt;
  a.host = Lower(host);
  if (portText.empty()) {
    a.port = a.scheme == "https" ? 443 : 80;
  } else {
    std::optional<int> port = ParsePort(portText);
    if (!port) return std::nullopt;
    a.port = *port;
  }
  return a;
}

std::string HttpAddress::origin() const {
  bool v6 = host.find(':') != std::string::npos;
  return scheme + "://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool HttpAddress::isLoopback() const {
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
    return std::equal(std::begin(v6.s6_addr), std::end(v6.s6_addr), std::begin(loopback.s6_addr));
  }
  return false;
}

}  // namespace plat
