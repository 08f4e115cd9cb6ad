// Draws the game's pictures into a folder: make_pictures <folder> [name...]
// Without names it writes all of them (<Name>.jpg or <Name>.png, see PictureCatalog.cpp). The
// pictures are independent of each other, so they are drawn on a few threads at once; each one
// comes out the same whichever thread draws it and in whatever order.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PictureCatalog.h"
#include "PictureFile.h"
#include "plat/image/ImageDecode.h"

// fontconfig keeps what it has loaded for the life of the process. In a build with the leak
// checker the generator runs as a build step, often without the test suites' suppression file,
// so it names that cache itself rather than fail the build over it.
#if defined(__SANITIZE_ADDRESS__)
#define KE_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KE_LEAK_CHECKER 1
#endif
#endif
#ifdef KE_LEAK_CHECKER
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace {

void WriteOne(const pictures::PictureRecipe& recipe, const std::string& folder) {
  plat::Pixels p = pictures::MakePicture(recipe);
  std::vector<uint8_t> bytes =
      recipe.format == pictures::PictureFormat::Jpeg ? pictures::EncodeJpeg(p) : plat::EncodePng(p);
  pictures::WriteFileAtomically(folder + "/" + recipe.FileName(), bytes);
}

// Writes every chosen picture; answers the first error, empty when all were written.
std::string WriteAll(const std::vector<const pictures::PictureRecipe*>& chosen,
                     const std::string& folder) {
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::string error;
  auto work = [&] {
    for (size_t i = next++; i < chosen.size(); i = next++) {
      try {
        WriteOne(*chosen[i], folder);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> hold(lock);
        if (error.empty()) error = e.what();
      }
    }
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [name...]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::string> wanted(argv + 2, argv + argc);
  std::vector<const pictures::PictureRecipe*> chosen;
  for (const pictures::PictureRecipe& recipe : pictures::Catalog()) {
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), recipe.name) != wanted.end()) {
      chosen.push_back(&recipe);
    }
  }
  if (!wanted.empty() && chosen.size() != wanted.size()) {
    std::fprintf(stderr, "make_pictures: unknown picture name among the arguments\n");
    return 2;
  }
  std::string error = WriteAll(chosen, folder);
  if (!error.empty()) {
    std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
