// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) and its URL-safe form, in which "+", "/"
// and "=" travel as "-", "_" and ".".

#include <array>

#include "codec/Base64.h"
#include "codec/RecordCodec.h"

namespace {

// Encode turns each three bytes into four characters by indexing this alphabet, and Decode maps
// characters back through a table built from it at compile time, so the two directions cannot
// disagree. The URL-safe form is a separate character swap, done after encoding and before
// decoding, so the main loops know only the standard alphabet.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> DecodeTable() {
  std::array<int8_t, 256> t{};
  // -1 marks bytes outside the alphabet; "=" is one of them, so Decode refuses it anywhere but in
  // the stripped padding.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> kDecode = DecodeTable();

char UrlSafe(char c) {
  switch (c) {
    case '+':
      return '-';
    case '/':
      return '_';
    case '=':
      return '.';
    default:
      return c;
  }
}

char FromUrlSafe(char c) {
  switch (c) {
    case '-':
      return '+';
    case '_':
      return '/';
    case '.':
      return '=';
    default:
      return c;
  }
}

[[noreturn]] void Fail(const std::string& why) { throw RecordCodec::DecodeError("Base64: " + why); }

}  // namespace

std::string Base64::Encode(const plat::Bytes& str, bool urlsafe) {
  const uint8_t* p = str.data();
  const size_t n = str.size();
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (uint32_t{p[i]} << 16) | (uint32_t{p[i + 1]} << 8) | p[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // A lone last byte fills two characters, the low bits zero: 0x4D gives indexes 19 and 16,
  // "TQ==".
  if (n - i == 1) {
    uint32_t v = uint32_t{p[i]} << 16;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.append("==");
  } else if (n - i == 2) {
    uint32_t v = (uint32_t{p[i]} << 16) | (uint32_t{p[i + 1]} << 8);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  if (urlsafe) {
    for (char& c : out) c = UrlSafe(c);
  }
  return out;
}

plat::BytesRef Base64::Decode(std::string_view b64str, bool urlsafe) {
  std::string text(b64str);
  if (urlsafe) {
    // Standard characters pass unchanged, so the ordinary form is accepted here too.
    for (char& c : text) c = FromUrlSafe(c);
  }
  size_t end = text.size();
  size_t padding = 0;
  while (end > 0 && text[end - 1] == '=' && padding < 2) --end, ++padding;
  // Padding may be missing, but if present it must complete a group of four: "TQ" and "TQ==" pass,
  // "TQ=" fails.
  if (padding > 0 && text.size() % 4 != 0) Fail("padding in the wrong place");
  // One left-over character holds only 6 bits, too few for a byte.
  if (end % 4 == 1) Fail("length " + std::to_string(text.size()) + " is not a Base64 length");
  auto out = plat::Bytes::Make();
  auto& bytes = out->vector();
  bytes.reserve(end / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < end; ++i) {
    int8_t d = kDecode[static_cast<uint8_t>(text[i])];
    if (d < 0) Fail("invalid character at " + std::to_string(i));
    acc = (acc << 6) | static_cast<uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(acc >> bits));
      // Keeps only the bits not yet written, at most 6, so acc cannot overflow on long input.
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}
