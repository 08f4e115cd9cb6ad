# The GPU facility: OpenGL ES 3.0 contexts for the 3D layer, and the recording stand-in for tests.
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
add_library(plat_gpu STATIC
  ${CMAKE_CURRENT_LIST_DIR}/GpuRecording.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlesGpuContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlesGpuLayer.cpp
)
target_include_directories(plat_gpu PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(plat_gpu PUBLIC plat PkgConfig::GLESV2)
ke_warnings(plat_gpu)
