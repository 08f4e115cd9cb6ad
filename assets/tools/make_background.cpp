// Writes the default background picture: make_background <output.png>
#include <cstdio>
#include <fstream>

#include "BackgroundPicture.h"
#include "plat/image/ImageDecode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> png = plat::EncodePng(MakeDefaultBackground());
  // Binary mode keeps the PNG bytes free of newline translation; an existing file is replaced.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  // A stream that failed to open fails this write too, so one test covers both.
  if (!out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
