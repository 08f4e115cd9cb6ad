/*
 * Turns the argument list into a ServerOptions, starting from the defaults and overwriting a field
 * for each option met, so the last of a repeated option wins. Number checks numeric values, and
 * every bad argument ends in std::invalid_argument. Checks that involve several options wait until
 * the whole list is read.
 */
#include "ServerOptions.h"

#include <arpa/inet.h>

#include <cstring>
#include <stdexcept>

namespace gameserver {

namespace {

long long Number(const std::string& option, const std::string& text, long long low,
                 long long high) {
  size_t used = 0;
  long long value = 0;
  try {
    // stoll stops at the first character that does not fit: "80x" sets used to 2 while the size is
    // 3, so the test below rejects it. Text without a number, or one too big for long long, throws
    // and is rejected through used = 0.
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < low || value > high) {
    throw std::invalid_argument(option + " needs a whole number from " + std::to_string(low) +
                                " to " + std::to_string(high) + ", not \"" + text + "\"");
  }
  return value;
}

}  // namespace

std::string ServerOptions::Usage() {
  // Only the port default comes from its constant; the others are typed out and must be changed
  // along with the fields they describe.
  return "usage: gameserver [options]\n"
         "  --port N             port to listen on (default " +
         std::to_string(plat::kLocalServerPort) + "; 0 takes a free one)\n"
         "  --host ADDRESS       address to bind (default 127.0.0.1; loopback only)\n"
         "  --allow-remote       allow --host to name a non-loopback address\n"
         "  --db PATH            database file (default gameserver.sqlite)\n"
         "  --session-minutes N  lifetime of a session key (default 75)\n"
         "  --reset-minutes N    lifetime of a password reset code (default 30)\n"
         "  --log-level LEVEL    error, warning, info or debug: the least grave lines written\n"
         "                       (default info; the reset codes are info lines)\n"
         "test only:\n"
         "  --fast-hash          cheap password hashing\n"
         "  --reply-delay-ms N   delay every gateway reply\n"
         "  --test-hooks         enable the Test.* commands\n";
}

bool ServerOptions::IsLoopback(const std::string& host) {
  // The one name accepted; no other name is resolved, so it counts as remote whatever it points
  // to.
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
    return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
  return false;
}

std::string ServerOptions::url(int port) const {
  // A colon marks an IPv6 literal, whose brackets keep its own colons apart from the one before
  // the port.
  const bool ipv6 = host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

ServerOptions ServerOptions::Parse(const std::vector<std::string>& args) {
  ServerOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop does not read it as an option. The next argument is
    // taken whatever it looks like: "--db --port" names a database "--port". The reference a still
    // names the option for error texts.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad argument elsewhere still throws even when help was asked for.
      o.help = true;
    } else if (a == "--port") {
      o.port = static_cast<int>(Number(a, value(), 0, 65535));
    } else if (a == "--host") {
      o.host = value();
    } else if (a == "--allow-remote") {
      o.allowRemote = true;
    } else if (a == "--db") {
      o.server.databasePath = value();
      if (o.server.databasePath.empty()) throw std::invalid_argument("--db needs a path");
    } else if (a == "--session-minutes") {
      o.server.sessionMinutes = Number(a, value(), 1, 60 * 24 * 365);
    } else if (a == "--reset-minutes") {
      o.server.resetCodeMinutes = Number(a, value(), 1, 60 * 24 * 7);
    } else if (a == "--log-level") {
      o.logLevel = plat::LogLevelOption(a, value());
    } else if (a == "--fast-hash") {
      o.server.hashCost = ServerCrypto::HashCost::Fast;
    } else if (a == "--reply-delay-ms") {
      o.gateway.replyDelayMs = static_cast<int>(Number(a, value(), 0, 600000));
    } else if (a == "--test-hooks") {
      o.server.testHooks = true;
    } else {
      throw std::invalid_argument("unknown option " + a);
    }
  }
  // Tested after the loop so that --allow-remote works before or after --host.
  if (!o.allowRemote && !IsLoopback(o.host)) {
    throw std::invalid_argument("--host " + o.host +
                                " is not a loopback address; add --allow-remote to serve it");
  }
  // Gives the gateway the same request size limit as the server, replacing whatever its own
  // default was.
  o.gateway.maxRequestBytes = o.server.maxRequestBytes;
  return o;
}

}  // namespace gameserver
