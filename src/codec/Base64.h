#pragma once
// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) and its URL-safe form.

#include <string>
#include <string_view>

#include "plat/Bytes.h"
#include "plat/Value.h"

class Base64 {
 public:
  static std::string Encode(const plat::Bytes& bytes, bool urlsafe = false);
  // Throws RecordCodec::DecodeError for text that is not Base64 (padding may be left out).
  static plat::BytesRef Decode(std::string_view text, bool urlsafe = false);
};
