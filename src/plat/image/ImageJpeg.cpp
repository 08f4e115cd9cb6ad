// JPEG through libjpeg-turbo. libjpeg reports fatal errors through a callback that must not
// return; it jumps back to the decoder, which then throws. Every object with a destructor lives
// before the jump point, so the jump skips none.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "plat/image/ImageDecode.h"

namespace plat {
namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

[[noreturn]] void OnJpegError(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings are not fatal to libjpeg, but a file that ends early would come out partly grey.
void OnJpegMessage(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<JpegError*>(c->err)->truncated = true;
  }
}

}  // namespace

Pixels DecodeJpeg(const uint8_t* data, size_t size, const ImageLimits& limits) {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  Pixels out;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw ImageError(std::string("JPEG image is malformed: ") + err.message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    throw ImageError("JPEG image uses CMYK colours, which are not supported");
  }
  try {
    CheckImageSize("JPEG", cinfo.image_width, cinfo.image_height, limits);
  } catch (...) {
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  cinfo.out_color_space = JCS_EXT_BGRA;  // 0xAARRGGBB words with alpha 255 on little endian
  jpeg_start_decompress(&cinfo);
  out = Pixels(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out.data() +
                                              static_cast<size_t>(cinfo.output_scanline) *
                                                  cinfo.output_width);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (err.truncated) throw ImageError("JPEG image is malformed: the data ends early");
  return out;
}

}  // namespace plat
