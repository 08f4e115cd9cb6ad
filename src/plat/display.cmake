# The stage and the display tree: SDL2 window or headless offscreen stage, Cairo rasterising,
# composited over the 3D layer through an OpenGL ES 3.0 context (EGL).
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl glesv2)

add_library(plat_display STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EventTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NodeRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NodeDraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlowFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverlayQuad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StageInput.cpp
)
target_link_libraries(plat_display PUBLIC plat plat_text
                      PkgConfig::CAIRO PkgConfig::SDL2 PkgConfig::EGL)
ke_warnings(plat_display)
