#pragma once
// One exchange with the real server program over HTTP, as the game's client makes it: the
// request record encoded, posted to the gateway, and the reply decoded (absent when the server
// did not answer).

#include <httplib.h>

#include <string>

#include "codec/RecordCodec.h"
#include "plat/Value.h"

inline plat::Value PostToGateway(httplib::Client& client, const plat::Value& request) {
  std::string body(RecordCodec::Encode(request)->view());
  auto res = client.Post("/KGW", {{"Cache-Control", "no-store, no-cache"}}, body,
                         "application/octet-stream");
  if (!res) return plat::Value();
  return RecordCodec::Decode(
      plat::Bytes(reinterpret_cast<const uint8_t*>(res->body.data()), res->body.size()));
}
