#include "GatewayHttp.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "GameServer.h"

namespace gameserver {

namespace {

void SetNoStore(httplib::Response& res) { res.set_header("Cache-Control", "no-store, no-cache"); }

}  // namespace

GatewayHttp::GatewayHttp(GameServer& server, GatewayOptions options)
    : server_(server), options_(options), http_(std::make_unique<httplib::Server>()) {
  http_->set_payload_max_length(options_.maxRequestBytes);
  http_->Post("/KGW", [this](const httplib::Request& req, httplib::Response& res) {
    std::string reply = server_.handleGateway(req.body);
    if (options_.replyDelayMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(options_.replyDelayMs));
    }
    SetNoStore(res);
    res.set_content(reply, "application/octet-stream");
  });
  // The client decodes whatever body comes back, so a refused gateway request still answers with
  // a readable error reply (an oversized body is refused before any handler runs).
  http_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.path != "/KGW") return;
    const char* text = res.status == 413 ? "Request too large" : "Request refused by the gateway";
    SetNoStore(res);
    res.set_content(GameServer::EncodeReply(CommandReply::Error(text)), "application/octet-stream");
  });
  http_->set_exception_handler(
      [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        server_.log("gateway: a request handler failed");
        res.status = 500;
        SetNoStore(res);
        res.set_content(GameServer::EncodeReply(CommandReply::Error("Server error")),
                        "application/octet-stream");
      });
}

GatewayHttp::~GatewayHttp() { stop(); }

int GatewayHttp::bind(const std::string& host, int port) {
  if (port == 0) {
    int bound = http_->bind_to_any_port(host);
    if (bound <= 0) throw std::runtime_error("cannot bind " + host + " on a free port");
    return bound;
  }
  if (!http_->bind_to_port(host, port)) {
    throw std::runtime_error("cannot bind " + host + ":" + std::to_string(port));
  }
  return port;
}

bool GatewayHttp::run() { return http_->listen_after_bind(); }

void GatewayHttp::stop() { http_->stop(); }

}  // namespace gameserver
