// The software GL driver keeps a few small allocations for the life of the process and frees
// them nowhere; once EGL unloads it they show up as leaks from an unknown module. The driver is
// kept loaded (so that its frames carry its name) and those allocations are not reported. Our own
// code gets no such pass.

#include <dlfcn.h>

#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\n";
}

namespace {

class KeepDriverLoaded : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (handle_) return;
    for (const char* name : {"swrast_dri.so", "libgallium_dri.so", "kms_swrast_dri.so"}) {
      std::string path = std::string("/usr/lib/x86_64-linux-gnu/dri/") + name;
      handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
      if (handle_) break;
    }
  }
  void* handle_ = nullptr;  // deliberately never closed
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new KeepDriverLoaded);
  return true;
}();

}  // namespace
