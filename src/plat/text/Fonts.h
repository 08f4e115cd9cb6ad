#pragma once
// The process's font set: fontconfig without user configuration, the system fonts (their scan
// cached in a directory of ours that persists, the system's cache read as well), the embedded
// display font registered as "testfont" and "verdana" as an alias of DejaVu Sans. Text drawing
// and measuring code gets its Pango objects here.

#include <string>
#include <vector>

#include "plat/text/TextMetrics.h"

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace plat {

class Fonts {
 public:
  // Registers the fonts once per process; later calls return at once. Throws std::runtime_error
  // when the embedded font cannot be registered.
  static void Ensure();
  // This thread's font map (Pango objects are not shared between threads). Owned here.
  static PangoFontMap* FontMap();
  // A new context of this thread's font map with the stage's settings (no hinting of metrics,
  // grey antialiasing). The caller unrefs it (g_object_unref).
  static PangoContext* NewContext();
  // A new description (pango_font_description_free it). Sizes are absolute pixels.
  static PangoFontDescription* Describe(const FontSpec& font);
  // The file that a family resolves to, for tests and the log.
  static std::string ResolvedFile(const std::string& family, bool bold);
  // Where scanned fonts are cached, the one written first; for tests and the log.
  static std::vector<std::string> CacheDirs();
};

}  // namespace plat
