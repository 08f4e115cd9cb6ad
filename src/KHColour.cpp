// Colour records, their 24- and 32-bit forms, hex text, blends, the hue palette and transitions.
#include <cmath>
#include <sstream>

#include "RecordBuilders.h"
#include "KH.h"
#include "plat/Ecma.h"
#include "plat/Pixels.h"
#include "plat/image/PixelCanvas.h"

#include <cairo.h>

using plat::Value;

namespace {

int32_t Whole(double v) { return plat::Ecma::ToInt32(v); }

double Channel(const Value& rgb, const char* key) { return rgb.get(key).numberOr(0); }

const char* const kHexDigits = "0123456789ABCDEF";

}  // namespace

Value KH::GetRGB(double r, double g, double b) { return records::Rgb(Whole(r), Whole(g), Whole(b)); }

Value KH::GetARGB(double r, double g, double b, double a) {
  Value v = GetRGB(r, g, b);
  v.set("A", Whole(a));
  return v;
}

uint32_t KH::GetHex(double r, double g, double b) {
  uint32_t out = 0xFF000000u | (static_cast<uint32_t>(Whole(r)) << 16) |
                 (static_cast<uint32_t>(Whole(g)) << 8) | static_cast<uint32_t>(Whole(b));
  return out;
}

uint32_t KH::RGBToHex(const Value& rgb) {
  return (static_cast<uint32_t>(Whole(Channel(rgb, "R"))) << 16) |
         (static_cast<uint32_t>(Whole(Channel(rgb, "G"))) << 8) |
         static_cast<uint32_t>(Whole(Channel(rgb, "B")));
}

Value KH::HexToRGB(double color) {
  uint32_t c = plat::Ecma::ToUint32(color);
  return records::Rgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

uint32_t KH::ARGBToHex(const Value& argb) {
  uint32_t a = static_cast<uint32_t>(Whole(Channel(argb, "A") / 100 * 255)) & 0xFF;
  return (a << 24) | (RGBToHex(argb) & 0xFFFFFF);
}

Value KH::HexToARGB(double color) {
  uint32_t c = plat::Ecma::ToUint32(color);
  Value v = HexToRGB(c);
  v.set("A", Whole(static_cast<double>(c >> 24) / 255 * 100));
  return v;
}

std::string KH::HexToDec(const std::string& hex) {
  // Pairs are taken from the end; the leading "0x" is never read.
  std::vector<std::string> parts;
  for (size_t end = hex.size(); end >= 4; end -= 2) {
    std::string pair = hex.substr(end - 2, 2);
    parts.insert(parts.begin(), plat::Ecma::NumberToString(std::strtol(pair.c_str(), nullptr, 16)));
  }
  if (hex.size() > 2 && hex.size() % 2 == 1) {
    // An odd digit count leaves one digit after the "0x".
    parts.insert(parts.begin(),
                 plat::Ecma::NumberToString(std::strtol(hex.substr(2, 1).c_str(), nullptr, 16)));
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? " " : "") + parts[i];
  return out;
}

std::string KH::DecToHex(const std::string& dec) {
  std::string out = "0x";
  std::istringstream in(dec);
  std::string word;
  while (std::getline(in, word, ' ')) {
    if (!word.empty()) out += d2h(plat::Ecma::StringToNumber(word));
  }
  return out;
}

std::string KH::d2h(double d) {
  int32_t v = Whole(d);
  if (v > 255) v = 255;
  if (v < 0) v = 0;  // a negative channel counts as 0
  return {kHexDigits[v / 16], kHexDigits[v % 16]};
}

Value KH::BlendColor(const Value& c1, const Value& c2, double amount1, double amount2) {
  auto mix = [&](const char* k) {
    return std::trunc((Channel(c1, k) * amount1 + Channel(c2, k) * amount2) / (amount1 + amount2));
  };
  return records::Rgb(mix("R"), mix("G"), mix("B"));
}

KH::Bitmap KH::CreatePalette(double wid, double hei, bool neutral) {
  int w = std::max(1, Whole(wid)), h = std::max(1, Whole(hei));
  auto out = std::make_shared<plat::Pixels>(w, h, 0xFFFFFFFFu);
  plat::PixelCanvas canvas(*out);
  cairo_t* cr = canvas.cr();
  cairo_set_line_width(cr, 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  auto stop = [](cairo_pattern_t* p, double at, uint32_t c) {
    cairo_pattern_add_color_stop_rgb(p, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                     (c & 0xFF) / 255.0);
  };
  for (int i = 0; i < w; ++i) {
    double a = DegToRad(-(360.0 / w) * i);
    uint32_t c = RGBToHex(records::Rgb(std::cos(a) * 127 + 128, std::cos(a + 2.0943951023931953) * 127 + 128,
                              std::cos(a + 4.1887902047863905) * 127 + 128));
    // Each hue is stroked along the middle of pixel column i, so that the column holds exactly
    // that hue (the colour mixer reads single pixels).
    double cx = i + 0.5;
    cairo_pattern_t* top = cairo_pattern_create_linear(cx, 0, cx, h / 2.0);
    stop(top, 0, neutral ? c : 0xFFFFFF);
    stop(top, 1, c);
    cairo_move_to(cr, cx, 0);
    cairo_line_to(cr, cx, h / 2.0);
    cairo_set_source(cr, top);
    cairo_stroke(cr);
    cairo_pattern_destroy(top);
    cairo_pattern_t* bottom = cairo_pattern_create_linear(cx, h / 2.0, cx, h);
    stop(bottom, 0, c);
    stop(bottom, 1, neutral ? c : 0x000000);
    cairo_move_to(cr, cx, h / 2.0);
    cairo_line_to(cr, cx, h);
    cairo_set_source(cr, bottom);
    cairo_stroke(cr);
    cairo_pattern_destroy(bottom);
  }
  canvas.commit();
  // A bitmap without alpha: every pixel opaque.
  for (uint32_t& p : out->pixels()) p |= 0xFF000000u;
  return out;
}

Value KH::GetTransition(double start, double stop, double intervals) {
  Value out = Value::NewList();
  int32_t n = Whole(intervals);
  for (int32_t k = 0; k < n; ++k) out.push(start + (stop - start) / n * k);
  if (n > 0) out.list()->items.back() = stop;
  return out;
}

Value KH::GetRGBTransition(const Value& start, const Value& stop, double intervals) {
  Value out = Value::NewList();
  int32_t n = Whole(intervals);
  bool alpha = start.get("A").isNumber();
  for (int32_t k = 0; k < n; ++k) {
    Value v = Value::NewRecord();
    for (const char* key : {"R", "G", "B", "A"}) {
      if (key[0] == 'A' && !alpha) continue;
      double s = Channel(start, key), e = Channel(stop, key);
      v.set(key, s + (e - s) / n * k);
    }
    out.push(v);
  }
  if (n > 0) out.list()->items.back() = stop;
  return out;
}
