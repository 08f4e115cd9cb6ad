#pragma once
// Files embedded into the program at build time (cmake: ke_embed(target name file)). Each is
// found by the name given to ke_embed; the bytes live as long as the program.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class EmbeddedFile {
 public:
  // The bytes of the file embedded under `name`; empty when there is none.
  static std::span<const uint8_t> Find(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();

  // Made by the generated code of ke_embed, one per file, before main().
  struct Registration {
    Registration(const char* name, const uint8_t* data, size_t size);
  };
};

}  // namespace plat
