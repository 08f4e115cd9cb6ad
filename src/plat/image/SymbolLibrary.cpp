/*
 * Cuts an SVG text into its symbol elements by plain string search and turns each into a small SVG
 * document of its own, loaded by librsvg. Parse fills a map from id to shared symbol, and one bad
 * symbol fails the whole library. Since find() hands out shared references, a symbol lives on in a
 * node after its library is gone. SymbolNode draws its symbol and takes its bounds and hit area
 * from the symbol's size.
 */
#include "plat/image/SymbolLibrary.h"

#include <librsvg/rsvg.h>

#include <cstdlib>

namespace plat {
namespace {

constexpr size_t kMaxLibraryBytes = size_t{8} << 20;
constexpr size_t kMaxSymbols = 4096;

std::string_view SkipSpace(std::string_view s) {
  // A UTF-8 byte order mark may precede the markup.
  if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF &&
      static_cast<unsigned char>(s[1]) == 0xBB && static_cast<unsigned char>(s[2]) == 0xBF) {
    s.remove_prefix(3);
  }
  while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n')) {
    s.remove_prefix(1);
  }
  return s;
}

// The value of attribute `name` inside one start tag, or "" when missing.
std::string Attribute(std::string_view tag, std::string_view name) {
  size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    // The name must follow white space: a search for id passes over the one inside width, where
    // the character before it is w.
    bool start = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\n' || tag[pos - 1] == '\t' ||
                             tag[pos - 1] == '\r');
    size_t eq = pos + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (start && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        size_t end = tag.find(tag[q], q + 1);
        if (end != std::string_view::npos) return std::string(tag.substr(q + 1, end - q - 1));
      }
    }
    // Continues after the rejected match, so each round moves forward.
    pos = eq;
  }
  return "";
}

bool ParseViewBox(const std::string& vb, double out[4]) {
  const char* p = vb.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(p, &end);
    // strtod leaves end at p when it finds no number, so fewer than four values fail here. "0 0
    // 100 50" gives a width of 100 and a height of 50.
    if (end == p) return false;
    p = end;
    while (*p == ' ' || *p == ',') ++p;
  }
  return out[2] > 0 && out[3] > 0 && out[2] < 1e6 && out[3] < 1e6;
}

}  // namespace

Symbol::Symbol(std::string id, double w, double h, void* handle)
    : id_(std::move(id)), width_(w), height_(h), handle_(handle) {}

// The symbol owns the reference obtained by Parse and gives it up here.
Symbol::~Symbol() { g_object_unref(static_cast<RsvgHandle*>(handle_)); }

void Symbol::draw(cairo_t* cr) const {
  RsvgRectangle viewport{0, 0, width_, height_};
  rsvg_handle_render_document(static_cast<RsvgHandle*>(handle_), cr, &viewport, nullptr);
}

bool SymbolLibrary::LooksLikeSvg(std::string_view bytes) {
  std::string_view s = SkipSpace(bytes);
  return s.substr(0, 5) == "<?xml" || s.substr(0, 4) == "<svg";
}

std::shared_ptr<const SymbolLibrary> SymbolLibrary::Parse(std::string_view svg) {
  if (svg.size() > kMaxLibraryBytes) throw SymbolError("symbol library is too large");
  if (!LooksLikeSvg(svg)) throw SymbolError("symbol library is not an SVG document");
  auto lib = std::make_shared<SymbolLibrary>();
  size_t pos = 0;
  while ((pos = svg.find("<symbol", pos)) != std::string_view::npos) {
    size_t tagEnd = svg.find('>', pos);
    size_t close = svg.find("</symbol>", pos);
    if (tagEnd == std::string_view::npos || close == std::string_view::npos || close < tagEnd) {
      throw SymbolError("symbol library has an unterminated symbol");
    }
    std::string_view tag = svg.substr(pos, tagEnd - pos);
    std::string id = Attribute(tag, "id");
    double vb[4];
    if (id.empty() || !ParseViewBox(Attribute(tag, "viewBox"), vb)) {
      throw SymbolError("symbol library has a symbol without id or viewBox");
    }
    if (lib->symbols_.size() >= kMaxSymbols) throw SymbolError("symbol library has too many symbols");
    // Only the text between the tags is carried over, so a symbol cannot refer to definitions
    // elsewhere in the library.
    std::string body(svg.substr(tagEnd + 1, close - tagEnd - 1));
    std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + std::to_string(vb[0]) +
                      " " + std::to_string(vb[1]) + " " + std::to_string(vb[2]) + " " +
                      std::to_string(vb[3]) + "\" width=\"" + std::to_string(vb[2]) +
                      "\" height=\"" + std::to_string(vb[3]) + "\">" + body + "</svg>";
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(doc.data()),
                                              doc.size(), &err);
    if (!h) {
      std::string why = err ? err->message : "unknown error";
      if (err) g_error_free(err);
      throw SymbolError("symbol \"" + id + "\" is malformed: " + why);
    }
    // A repeated id replaces the earlier symbol. The constructor is private and out of
    // make_shared's reach, hence the plain new.
    lib->symbols_[id] = SymbolRef(new Symbol(id, vb[2], vb[3], h));
    // 9 is the length of the closing tag, so the search resumes right after it.
    pos = close + 9;
  }
  if (lib->symbols_.empty()) throw SymbolError("symbol library holds no symbols");
  return lib;
}

SymbolRef SymbolLibrary::find(const std::string& id) const {
  auto it = symbols_.find(id);
  return it == symbols_.end() ? nullptr : it->second;
}

std::vector<std::string> SymbolLibrary::ids() const {
  std::vector<std::string> out;
  // The map keeps its keys sorted, so the ids come out in that order, not the document's.
  for (const auto& [id, s] : symbols_) out.push_back(id);
  return out;
}

void SymbolNode::paintContent(cairo_t* cr) const {
  if (symbol_) symbol_->draw(cr);
}

Rect SymbolNode::contentBounds() const {
  return symbol_ ? Rect{0, 0, symbol_->width(), symbol_->height()} : Rect{};
}

bool SymbolNode::hitContent(double lx, double ly) const { return contentBounds().contains(lx, ly); }

}  // namespace plat
