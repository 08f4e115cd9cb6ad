#include "GatewayHttp.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "GameServer.h"

namespace gameserver {

namespace {

using Clock = std::chrono::steady_clock;

void SetReply(httplib::Response& res, const std::string& reply) {
  res.set_header("Cache-Control", "no-store, no-cache");
  res.set_content(reply, "application/octet-stream");
}

const char* RefusalText(int status) {
  switch (status) {
    case 413:
      return "Request too large";
    case 408:
      return "Request took too long to arrive";
    default:
      return "Request refused by the gateway";
  }
}

}  // namespace

GatewayHttp::GatewayHttp(GameServer& server, GatewayOptions options)
    : server_(server), options_(options), http_(std::make_unique<httplib::Server>()) {
  // The port is this server's alone: cpp-httplib's default options set SO_REUSEPORT, which would
  // let a second server bind the same port and silently take a share of its connections.
  http_->set_socket_options([this](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket_ = sock;
  });
  // A reply goes out in more than one write; with Nagle's algorithm the second waits for the
  // client's delayed acknowledgement, some 40 ms on every request after a connection's first.
  http_->set_tcp_nodelay(true);
  http_->set_payload_max_length(options_.maxRequestBytes);
  const auto io = static_cast<time_t>(options_.ioTimeout.count());
  http_->set_read_timeout(io);
  http_->set_write_timeout(io);
  http_->set_keep_alive_timeout(io);
  http_->new_task_queue = [threads = options_.connectionThreads] {
    return new httplib::ThreadPool(threads);
  };
  route();
}

void GatewayHttp::route() {
  // The body is a record whatever its Content-Type says. cpp-httplib would parse a multipart body
  // itself, so that type is dropped before the body is read; the request is the server's own
  // object, handed to this hook as const only.
  http_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    if (req.path == "/KGW" && req.is_multipart_form_data())
      const_cast<httplib::Request&>(req).headers.erase("Content-Type");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The body is read here rather than by cpp-httplib, which bounds only a declared length: a
  // chunked, unsized or Content-Encoded body is cut off at the same size, and at the time limit.
  http_->Post("/KGW", [this](const httplib::Request&, httplib::Response& res,
                             const httplib::ContentReader& read) {
    std::string body;
    bool tooLarge = false;
    bool tooSlow = false;
    const Clock::time_point deadline = Clock::now() + options_.bodyTime;
    bool whole = read([&](const char* data, size_t size) {
      tooLarge = size > options_.maxRequestBytes - body.size();
      tooSlow = Clock::now() > deadline;
      if (tooLarge || tooSlow) return false;
      body.append(data, size);
      return true;
    });
    if (!whole) {
      // No body here: the error handler answers for the status.
      if (tooLarge) res.status = 413;
      if (tooSlow) res.status = 408;
      if (res.status < 400) res.status = 400;
      return;
    }
    std::string reply = server_.handleGateway(body);
    if (options_.replyDelayMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(options_.replyDelayMs));
    }
    SetReply(res, reply);
  });
  // The client decodes whatever body comes back, so a refused gateway request still answers with
  // a readable error reply.
  http_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.path != "/KGW" || !res.body.empty()) return;
    SetReply(res, GameServer::EncodeReply(CommandReply::Error(RefusalText(res.status))));
  });
  http_->set_exception_handler(
      [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        server_.log("gateway: a request handler failed", plat::LogLevel::Error);
        res.status = 500;
        SetReply(res, GameServer::EncodeReply(CommandReply::Error("Server error")));
      });
}

GatewayHttp::~GatewayHttp() { stop(); }

int GatewayHttp::bind(const std::string& host, int port) {
  errno = 0;
  int bound = port == 0 ? http_->bind_to_any_port(host)
                        : (http_->bind_to_port(host, port) ? port : -1);
  if (bound > 0) {
    // cpp-httplib listens with a backlog of 5: a burst of clients connecting while every core is
    // hashing would overflow it and some would be reset. Listening again only raises the backlog.
    ::listen(listenSocket_, SOMAXCONN);
    return bound;
  }
  const int code = errno;
  if (code == EADDRINUSE) throw std::runtime_error("port " + std::to_string(port) + " is in use");
  std::string where = port == 0 ? host + " on a free port" : host + ":" + std::to_string(port);
  std::string why = code ? ": " + std::error_code(code, std::generic_category()).message() : "";
  throw std::runtime_error("cannot bind " + where + why);
}

bool GatewayHttp::run() { return http_->listen_after_bind(); }

void GatewayHttp::stop() { http_->stop(); }

}  // namespace gameserver
