# Pictures: decoding (libpng, libjpeg-turbo, giflib), symbol libraries (librsvg), bitmap
# operations on Cairo, the content loader, the file chooser and JPEG XR encoding (jxrlib).
pkg_check_modules(IMAGELIBS REQUIRED IMPORTED_TARGET libpng libjpeg librsvg-2.0 cairo)
pkg_check_modules(JXR REQUIRED IMPORTED_TARGET libjxr)
find_library(GIF_LIBRARY gif REQUIRED)

add_library(plat_image STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ImageDecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImagePng.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageJpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageGif.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SymbolLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContentLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PixelCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileChooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JxrEncode.cpp
)
target_link_libraries(plat_image PUBLIC plat plat_display PkgConfig::IMAGELIBS ${GIF_LIBRARY}
                      PRIVATE PkgConfig::JXR)
ke_warnings(plat_image)
