// libjpeg reports fatal errors through a callback that must not return; it jumps back to the
// encoder, which then throws. Objects with destructors live outside the jumping frame.
#include "PictureFile.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace pictures {
namespace {

struct JpegError {
  // Must stay the first member: libjpeg hands back only a pointer to mgr, and OnJpegError casts
  // that to the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, e->message);
  // Makes the setjmp in CompressRgb return a second time, now with 1, which enters its failure
  // branch.
  std::longjmp(e->jump, 1);
}

// Compresses rows of packed RGB; on success *out is a malloc'd buffer the caller frees.
bool CompressRgb(const uint8_t* rgb, int width, int height, int quality, unsigned char** out,
                 unsigned long* outSize, char* message) {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  // Set before jpeg_create_compress, since that call can already report an error and the jump
  // needs a valid target.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    // err ends with this frame, so its text is copied to the caller's array.
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space set already, as the defaults depend on it; the quality and coding choices
  // must follow, or they would be overwritten.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Widening to size_t before multiplying keeps the offset from wrapping in 32 bits.
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const plat::Pixels& p, int quality) {
  if (p.empty()) throw std::runtime_error("JPEG encoding needs a bitmap of at least 1x1");
  std::vector<uint8_t> rgb(static_cast<size_t>(p.width()) * p.height() * 3);
  size_t k = 0;
  for (uint32_t px : p.pixels()) {
    // Red, green, blue order, as JCS_RGB expects: 0x80FF4020 becomes FF 40 20.
    rgb[k++] = static_cast<uint8_t>(px >> 16);
    rgb[k++] = static_cast<uint8_t>(px >> 8);
    rgb[k++] = static_cast<uint8_t>(px);
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  bool ok = CompressRgb(rgb.data(), p.width(), p.height(), quality, &buffer, &size, message);
  std::vector<uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw std::runtime_error(std::string("JPEG encoding failed: ") + message);
  return out;
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so a late write error shows in the check below; a failed open
    // shows there too.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temp);
  }
  // An older file at path stays untouched until this point.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw std::runtime_error("cannot rename " + temp + " to " + path);
  }
}

}  // namespace pictures
