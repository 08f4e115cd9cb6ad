#pragma once
// The system's static helper class: record encoding, copies, Base64, the byte scrambler, number,
// angle, geometry, vector and matrix helpers. Scratch state, where a helper keeps any, is per thread
// because the worker program runs the same helpers on its own thread.

#include <stdexcept>
#include <string>
#include <string_view>

#include "plat/Bytes.h"
#include "plat/Value.h"

class KH {
 public:
  // Thrown by DecodeData for anything that is not a complete, well-formed encoding.
  class DecodeError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Record encoding: "zlib" (default) or "lzma" (the legacy .lzma container).
  static plat::BytesRef EncodeData(const plat::Value& inputdata, std::string_view comptype = "zlib");
  static plat::Value DecodeData(const plat::Bytes& encdata, std::string_view comptype = "zlib");
  static plat::Value DecodeData(const plat::BytesRef& encdata, std::string_view comptype = "zlib") {
    return DecodeData(*encdata, comptype);
  }
  static plat::Value CopyObject(const plat::Value& data);
  static bool IsDecimal(double num);
  static std::string BytearrayToBase64(const plat::Bytes& str, bool urlsafe = false);
  static plat::BytesRef Base64ToBytearray(std::string_view b64str, bool urlsafe = false);
};
