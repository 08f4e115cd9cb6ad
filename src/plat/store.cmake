# The local store (SQLite) and the protected storage of one secret record (libsecret when a Secret
# Service runs, else a file sealed with libsodium).
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

add_library(plat_store STATIC
  Store.cpp
  SecretStore.cpp
  SecretKeyring.cpp
)
target_link_libraries(plat_store PUBLIC plat PRIVATE PkgConfig::SQLITE3 PkgConfig::SODIUM PkgConfig::LIBSECRET)
ke_warnings(plat_store)
