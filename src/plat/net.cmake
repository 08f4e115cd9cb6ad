# HTTP for the main thread on libcurl's multi interface, plus the scripted stand-in for tests.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
add_library(plat_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpAddress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FakeHttp.cpp
)
target_link_libraries(plat_net PUBLIC plat PkgConfig::CURL)
ke_warnings(plat_net)
