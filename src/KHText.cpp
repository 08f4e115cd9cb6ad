// Text helpers: vertical text, URL variables, text to bytes, file names.
#include <zlib.h>

#include <stdexcept>

#include "KH.h"
#include "plat/Ecma.h"

using plat::Value;

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of a "%XX" escape at s[i], or -1.
int EscapedByte(const std::string& s, size_t i) {
  // The length is tested first, so Unescape may ask about positions past the end of the text and
  // gets -1.
  if (i + 2 >= s.size() || s[i] != '%') return -1;
  int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Percent escapes decoded as UTF-8, except those of the URI's reserved characters and "#",
// which stay escaped; a malformed escape stays as written.
std::string Unescape(const std::string& s) {
  static const std::string kKeep = ";/?:@&=+$,#";
  std::string out;
  for (size_t i = 0; i < s.size();) {
    int b = EscapedByte(s, i);
    if (b < 0) {
      out += s[i++];
      continue;
    }
    if (b < 0x80) {
      // A reserved character stays escaped so that it cannot be taken for a separator later: "%41"
      // becomes "A", but "%26" remains "%26".
      if (kKeep.find(static_cast<char>(b)) != std::string::npos) {
        out += s.substr(i, 3);
      } else {
        out += static_cast<char>(b);
      }
      i += 3;
      continue;
    }
    // A multi-byte sequence: its lead byte tells the length; every byte must be escaped.
    size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    std::string bytes;
    // A continuation byte in the lead position has length 0 and fails at once.
    bool ok = len > 0;
    // All the bytes must be present before any is output. "%C3%A9" passes as a two-byte character,
    // while "%C3%41" fails at its second byte.
    for (size_t k = 0; ok && k < len; ++k) {
      int c = EscapedByte(s, i + 3 * k);
      if (c < 0 || (k > 0 && (c & 0xC0) != 0x80)) ok = false;
      else bytes += static_cast<char>(c);
    }
    if (ok) {
      out += bytes;
      i += 3 * len;
    } else {
      // Only the first escape is copied as written. The scan goes on right behind it, so in
      // "%C3%41" the second escape still becomes "A".
      out += s.substr(i, 3);
      i += 3;
    }
  }
  return out;
}

}  // namespace

std::string KH::GetVerticalText(const std::string& text) {
  std::u16string units = plat::Ecma::Utf8ToUtf16(text);
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    // A surrogate pair is one character on screen; it stays whole.
    size_t n = (units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size() &&
                units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
                   ? 2
                   : 1;
    // The last character gets a line break too: "ab" becomes two lines, each closed by one.
    out += plat::Ecma::Utf16ToUtf8(units.substr(i, n)) + "\n";
    i += n - 1;
  }
  return out;
}

Value KH::UrlVarsToObject(const std::string& text) {
  Value out = Value::NewRecord();
  size_t start = 0;
  // start may equal the text's length after a trailing "&"; substr then gives an empty pair, which
  // is skipped.
  while (start <= text.size()) {
    size_t amp = text.find('&', start);
    std::string pair = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    size_t eq = pair.find('=');
    // Without "=" eq is npos, so the whole pair becomes the name and the value stays empty text.
    std::string name = pair.substr(0, eq);
    std::string value;
    if (eq != std::string::npos) {
      size_t next = pair.find('=', eq + 1);
      // The value ends at a second "=", so "a=b=c" stores "b" under "a".
      value = pair.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
    }
    // Decoding comes after the splitting, so escapes cannot add separators. A repeated name keeps
    // its last value, and "+" is not turned into a space.
    if (!pair.empty()) out.set(Unescape(name), Unescape(value));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

plat::BytesRef KH::StringToBytearray(const std::string& text, bool compress) {
  if (!compress) return plat::Bytes::FromText(text);
  // compressBound gives the largest size the output can need. compress2 then replaces size with
  // the length actually written, and the buffer is cut to it.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib compression failed");
  }
  out.resize(size);
  return plat::Bytes::Make(std::move(out));
}

// The name ends at the first dot, not the last: "a.tar.gz" gives "a", and a name without a dot is
// returned whole.
std::string KH::GetFileName(const std::string& name) { return name.substr(0, name.find('.')); }

std::string KH::GetFileType(const std::string& name) {
  size_t dot = name.find('.');
  if (dot == std::string::npos) return "";
  size_t next = name.find('.', dot + 1);
  // The type is the part between the first and second dots, so "a.tar.gz" gives "tar".
  return name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
}
