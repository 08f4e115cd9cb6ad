#pragma once
// Checks made from outside the server: whether bytes are valid UTF-8 (by the C library's own
// converter, not the server's code) and how much memory this process has held at its peak.

#include <iconv.h>

#include <fstream>
#include <string>
#include <string_view>

namespace outside {

inline bool IsValidUtf8(std::string_view text) {
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(text);
  std::string out(in.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  return done != static_cast<size_t>(-1) && inLeft == 0;
}

// The process's peak resident size (VmHWM) in KiB.
inline long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace outside
