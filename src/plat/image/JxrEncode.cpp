#include "plat/image/JxrEncode.h"

#include <algorithm>
#include <cstring>
#include <string>

// jxrlib defines min and max as macros; they must not leak into our code.
#include <JXRGlue.h>
#undef min
#undef max

namespace plat {
namespace {

struct Encoder {
  PKImageEncode* enc = nullptr;
  ~Encoder() {
    if (enc) enc->Release(&enc);
  }
};

// A growable output stream for the encoder: jxrlib writes through these callbacks, and the
// container's closing parts are written when the encoder is released, so the stream must
// outlive it (Close does nothing; the vector belongs to us).
struct VectorStream {
  WMPStream ws;
  std::vector<uint8_t>* out;
  size_t pos;
};

VectorStream* Self(WMPStream* me) { return static_cast<VectorStream*>(me->state.pvObj); }

ERR StreamClose(WMPStream** me) {
  *me = nullptr;
  return WMP_errSuccess;
}

Bool StreamEos(WMPStream* me) { return Self(me)->pos >= Self(me)->out->size(); }

ERR StreamRead(WMPStream* me, void* pv, size_t cb) {
  VectorStream* s = Self(me);
  if (s->pos > s->out->size() || cb > s->out->size() - s->pos) return WMP_errBufferOverflow;
  std::memcpy(pv, s->out->data() + s->pos, cb);
  s->pos += cb;
  return WMP_errSuccess;
}

ERR StreamWrite(WMPStream* me, const void* pv, size_t cb) {
  VectorStream* s = Self(me);
  if (s->pos + cb > s->out->size()) s->out->resize(s->pos + cb);
  if (cb) std::memcpy(s->out->data() + s->pos, pv, cb);
  s->pos += cb;
  return WMP_errSuccess;
}

ERR StreamSetPos(WMPStream* me, size_t off) {
  Self(me)->pos = off;
  return WMP_errSuccess;
}

ERR StreamGetPos(WMPStream* me, size_t* off) {
  *off = Self(me)->pos;
  return WMP_errSuccess;
}

void Check(ERR e, const char* step) {
  if (Failed(e)) throw JxrError(std::string("JPEG XR encoding failed at ") + step);
}

}  // namespace

std::vector<uint8_t> EncodeJxr(const Pixels& p, int quant) {
  if (p.empty()) throw JxrError("JPEG XR encoding needs a bitmap of at least 1x1");
  quant = std::clamp(quant, 0, 255);
  std::vector<uint8_t> out;
  // The encoder reads BGRA bytes, which is our 0xAARRGGBB word layout on little endian.
  std::vector<uint32_t> pixels(p.pixels());
  VectorStream vs;
  std::memset(&vs.ws, 0, sizeof vs.ws);
  vs.out = &out;
  vs.pos = 0;
  vs.ws.state.pvObj = &vs;
  vs.ws.fMem = FALSE;
  vs.ws.Close = StreamClose;
  vs.ws.EOS = StreamEos;
  vs.ws.Read = StreamRead;
  vs.ws.Write = StreamWrite;
  vs.ws.SetPos = StreamSetPos;
  vs.ws.GetPos = StreamGetPos;
  struct WMPStream* stream = &vs.ws;
  Encoder e;
  Check(PKImageEncode_Create_WMP(&e.enc), "create");
  CWMIStrCodecParam scp;
  std::memset(&scp, 0, sizeof scp);
  scp.bVerbose = FALSE;
  scp.cfColorFormat = YUV_444;
  scp.bdBitDepth = BD_LONG;
  scp.bfBitstreamFormat = FREQUENCY;
  scp.bProgressiveMode = TRUE;
  scp.olOverlap = OL_ONE;
  scp.cNumOfSliceMinus1H = scp.cNumOfSliceMinus1V = 0;
  scp.sbSubband = SB_ALL;
  scp.uAlphaMode = 2;
  scp.uiDefaultQPIndex = static_cast<U8>(quant);
  scp.uiDefaultQPIndexAlpha = static_cast<U8>(quant);
  Check(e.enc->Initialize(e.enc, stream, &scp, sizeof scp), "initialise");
  e.enc->WMP.wmiSCP_Alpha.uiDefaultQPIndex = static_cast<U8>(quant);
  Check(e.enc->SetPixelFormat(e.enc, GUID_PKPixelFormat32bppBGRA), "pixel format");
  Check(e.enc->SetSize(e.enc, p.width(), p.height()), "size");
  Check(e.enc->SetResolution(e.enc, 96.f, 96.f), "resolution");
  Check(e.enc->WritePixels(e.enc, static_cast<U32>(p.height()),
                           reinterpret_cast<U8*>(pixels.data()), static_cast<U32>(p.width() * 4)),
        "pixels");
  // Releasing the encoder writes the rest of the container.
  e.enc->Release(&e.enc);
  e.enc = nullptr;
  return out;
}

}  // namespace plat
