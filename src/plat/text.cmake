# Fonts and text: Pango over fontconfig/FreeType with a private font configuration (no user
# configuration is read), the embedded display font and plain-text measuring.
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)

add_library(plat_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextMetrics.cpp
)
target_link_libraries(plat_text PUBLIC plat PkgConfig::PANGOCAIRO)
ke_warnings(plat_text)
ke_embed(plat_text testfont /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf)
ke_embed(plat_text testfont-bold /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf)
