// GIF through giflib's low-level reader: the first frame only, composited on a transparent canvas
// of the logical screen's size, with the frame's transparent colour index honoured. Records are
// walked one by one (not slurped), so no frame beyond the first is ever allocated.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/image/ImageDecode.h"

namespace plat {
namespace {

// pos never passes size, so size - pos in the read callback cannot wrap.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

// Near the end of the data this returns fewer bytes than asked, or 0; giflib takes a short count
// as a read failure, which is how a truncated file surfaces.
int ReadFromMemory(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  if (len <= 0) return 0;
  size_t n = std::min(static_cast<size_t>(len), r->size - r->pos);
  std::memcpy(buf, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// Closes the file on each way out of DecodeGif, the throwing ones included.
struct GifHandle {
  GifFileType* gif = nullptr;
  ~GifHandle() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

[[noreturn]] void Fail(int code) {
  const char* why = GifErrorString(code);
  throw ImageError(std::string("GIF image is malformed: ") + (why ? why : "unknown error"));
}

// The transparent index of a graphic control extension, or -1.
int TransparentIndex(const GifByteType* ext) {
  // ext[0] is the block's length and the bytes follow it, so ext[4] exists only from length 4 up;
  // bit 0 of ext[1] says whether the index is in use.
  if (!ext || ext[0] < 4) return -1;
  return (ext[1] & 0x01) ? ext[4] : -1;
}

void ReadFrame(GifFileType* gif, Pixels& canvas, int transparent) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) Fail(gif->Error);
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) throw ImageError("GIF image is malformed: no colour table");
  if (d.Width <= 0 || d.Height <= 0 || d.Width > Pixels::kMaxSide || d.Height > Pixels::kMaxSide) {
    throw ImageError("GIF image is malformed: bad frame size");
  }
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  // Interlaced frames send rows in four passes.
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  // Maps the n-th row in the file to its row in the frame. Interlaced with height 10 it becomes 0,
  // 8, 4, 2, 6, 1, 3, 5, 7, 9.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(d.Height));
  if (d.Interlace) {
    for (int p = 0; p < 4; ++p) {
      for (int y = kStart[p]; y < d.Height; y += kStep[p]) order.push_back(y);
    }
  } else {
    for (int y = 0; y < d.Height; ++y) order.push_back(y);
  }
  for (int row : order) {
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) Fail(gif->Error);
    int y = d.Top + row;
    for (int x = 0; x < d.Width; ++x) {
      int index = line[static_cast<size_t>(x)];
      // A skipped pixel keeps the canvas's 0. With no transparent colour, transparent is -1 and
      // equals no index.
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      canvas.set(d.Left + x, y,
                 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue);
    }
  }
}

}  // namespace

Pixels DecodeGif(const uint8_t* data, size_t size, const ImageLimits& limits) {
  // Declared before the handle so that it outlives it: giflib keeps the pointer as UserData.
  MemoryReader reader{data, size};
  GifHandle h;
  int err = 0;
  h.gif = DGifOpen(&reader, ReadFromMemory, &err);
  if (!h.gif) Fail(err);
  CheckImageSize("GIF", h.gif->SWidth, h.gif->SHeight, limits);
  Pixels canvas(h.gif->SWidth, h.gif->SHeight, 0);
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(h.gif, &type) == GIF_ERROR) Fail(h.gif->Error);
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      ReadFrame(h.gif, canvas, transparent);
      return canvas;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(h.gif, &code, &ext) == GIF_ERROR) Fail(h.gif->Error);
      // The control extension comes before the frame it describes, so its index is remembered
      // until the image record.
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = TransparentIndex(ext);
      // The remaining sub-blocks must be read up to the null one, or the next record type would be
      // taken from the middle of the extension.
      while (ext) {
        if (DGifGetExtensionNext(h.gif, &ext) == GIF_ERROR) Fail(h.gif->Error);
      }
    }
  }
  throw ImageError("GIF image is malformed: it has no frame");
}

}  // namespace plat
