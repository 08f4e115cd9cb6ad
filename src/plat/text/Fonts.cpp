#include "plat/text/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "plat/EmbeddedFile.h"

namespace plat {
namespace {

// The font set of the process: built once, never changed afterwards; the private directory (the
// embedded font files) is removed at exit, the cache directory stays for the next start.
struct FontSet {
  FcConfig* config = nullptr;
  std::filesystem::path dir;
  ~FontSet() {
    if (!dir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
};

FontSet& Set() {
  static FontSet set;
  return set;
}

std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::filesystem::path MakePrivateDir() {
  const char* base = getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  std::filesystem::path root =
      base && *base && std::filesystem::is_directory(base, ec) ? base : "/tmp";
  std::string tmpl = (root / "hover-fonts-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("fonts: cannot make " + tmpl);
  return tmpl;
}

void WriteEmbedded(const char* name, const std::filesystem::path& file) {
  auto bytes = EmbeddedFile::Find(name);
  if (bytes.empty()) throw std::runtime_error(std::string("fonts: no embedded font ") + name);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("fonts: cannot write " + file.string());
}

// Scanning every system font takes longer than the rest of the start: the scan results are kept
// in a cache directory of our own that outlives the process, and the system's cache is read too
// (listed second, so it is never written while ours can be). A relative XDG_CACHE_HOME is
// ignored, as the base-directory convention requires.
std::filesystem::path PersistentCacheDir() {
  const char* xdg = getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "hoverracer" / "fontconfig";
  const char* home = getenv("HOME");
  if (home && *home == '/') return std::filesystem::path(home) / ".cache" / "hoverracer" / "fontconfig";
  return {};
}

// Our cache directory when it can be made; else one inside the private directory, so that
// fontconfig never falls through to writing the system's cache when run as root.
std::filesystem::path WritableCacheDir(const std::filesystem::path& privateDir) {
  std::filesystem::path dir = PersistentCacheDir();
  std::error_code ec;
  if (!dir.empty() && (std::filesystem::create_directories(dir, ec) || !ec) &&
      access(dir.c_str(), W_OK) == 0) {
    return dir;
  }
  dir = privateDir / "cache";
  std::filesystem::create_directories(dir);
  return dir;
}

// System fonts and "verdana" bound to DejaVu Sans; the embedded files, added afterwards, are
// renamed to "testfont" as they are scanned. No <include> of the user's or the system's
// configuration.
std::string ConfigText(const std::filesystem::path& dir, const std::filesystem::path& cacheDir) {
  std::string d = XmlEscape(dir.string());
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         "  <dir>/usr/share/fonts</dir>\n  <dir>/usr/local/share/fonts</dir>\n"
         "  <cachedir>" + XmlEscape(cacheDir.string()) + "</cachedir>\n"
         "  <cachedir>/var/cache/fontconfig</cachedir>\n"
         "  <match target=\"scan\">\n"
         "    <test name=\"file\" compare=\"contains\"><string>" + d + "/files/</string></test>\n"
         "    <edit name=\"family\" mode=\"assign_replace\"><string>testfont</string></edit>\n"
         "  </match>\n"
         "  <alias binding=\"strong\"><family>verdana</family>"
         "<prefer><family>DejaVu Sans</family></prefer></alias>\n"
         "  <alias binding=\"strong\"><family>sans-serif</family>"
         "<prefer><family>DejaVu Sans</family></prefer></alias>\n"
         "  <alias binding=\"strong\"><family>sans</family>"
         "<prefer><family>DejaVu Sans</family></prefer></alias>\n"
         "</fontconfig>\n";
}

// The embedded files live in a fresh directory each run, so they are added as application fonts,
// which are scanned directly and never cached: a cached entry for them could never be used again.
void AddEmbedded(FcConfig* config, const std::filesystem::path& file) {
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
    throw std::runtime_error("fonts: cannot add " + file.string());
  }
}

void Build() {
  FontSet& set = Set();
  set.dir = MakePrivateDir();
  std::filesystem::create_directories(set.dir / "files");
  const std::filesystem::path regular = set.dir / "files" / "testfont-regular.otf";
  const std::filesystem::path bold = set.dir / "files" / "testfont-bold.otf";
  WriteEmbedded("testfont", regular);
  WriteEmbedded("testfont-bold", bold);
  const std::filesystem::path cacheDir = WritableCacheDir(set.dir);
  FcConfig* config = FcConfigCreate();
  std::string text = ConfigText(set.dir, cacheDir);
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()),
                                      FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    throw std::runtime_error("fonts: the font configuration does not load");
  }
  try {
    AddEmbedded(config, regular);
    AddEmbedded(config, bold);
  } catch (...) {
    FcConfigDestroy(config);
    throw;
  }
  FcConfigSetCurrent(config);  // takes a reference
  set.config = config;
}

struct ThreadFontMap {
  PangoFontMap* map = nullptr;
  ~ThreadFontMap() {
    if (map) g_object_unref(map);
  }
};

}  // namespace

void Fonts::Ensure() {
  static std::once_flag once;
  std::call_once(once, Build);
}

PangoFontMap* Fonts::FontMap() {
  Ensure();
  thread_local ThreadFontMap tls;
  if (!tls.map) {
    tls.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!tls.map) throw std::runtime_error("fonts: Pango has no FreeType font map");
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(tls.map), Set().config);
  }
  return tls.map;
}

PangoContext* Fonts::NewContext() {
  PangoContext* ctx = pango_font_map_create_context(FontMap());
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, opts);
  cairo_font_options_destroy(opts);
  return ctx;
}

PangoFontDescription* Fonts::Describe(const FontSpec& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.empty() ? "verdana" : font.family.c_str());
  double size = font.size > 0 && font.size < 10000 ? font.size : 1;
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

std::vector<std::string> Fonts::CacheDirs() {
  Ensure();
  std::vector<std::string> dirs;
  FcStrList* list = FcConfigGetCacheDirs(Set().config);
  if (!list) return dirs;
  while (FcChar8* dir = FcStrListNext(list)) dirs.emplace_back(reinterpret_cast<const char*>(dir));
  FcStrListDone(list);
  return dirs;
}

std::string Fonts::ResolvedFile(const std::string& family, bool bold) {
  Ensure();
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(Set().config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(Set().config, pat, &result);
  std::string file;
  FcChar8* f = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch) {
    file = reinterpret_cast<const char*>(f);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  return file;
}

}  // namespace plat
