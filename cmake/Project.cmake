# Our own code is built with the warnings on; system headers stay as they are. The project's own
# test builds (scripts/test) make them errors with KE_WERROR; a user's build never fails on a
# warning that another compiler version or optimisation level finds.
function(ke_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 reports overlapping copies inside libstdc++'s std::string that cannot happen
  # (GCC bug 105329): `s = "0"` and `"k" + std::to_string(i)` are enough to set it off.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(KE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One GoogleTest program per test folder; NAME is the ctest prefix.
function(ke_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  ke_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${name} PRIVATE KE_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                             KE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # A ctest name is the GoogleTest name (parameterised cases are named by their suite's name
  # generator), so `ctest -R` and `--gtest_filter` take the same names.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
