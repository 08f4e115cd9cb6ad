/*
 * Keeps one process-wide map from a name to a byte range it does not own. Registrations fill it
 * and the lookups read it without a lock, so no registration may run alongside a lookup.
 */
#include "plat/EmbeddedFile.h"

#include <map>

namespace plat {
namespace {

struct Entry {
  const uint8_t* data;
  size_t size;
};

// Filled before main() by the registrations and only read afterwards.
std::map<std::string, Entry, std::less<>>& Table() {
  // Built on the first call, so registrations in different source files work in whatever order
  // their static initialisers run.
  static std::map<std::string, Entry, std::less<>> table;
  return table;
}

}  // namespace

EmbeddedFile::Registration::Registration(const char* name, const uint8_t* data, size_t size) {
  Table()[name] = Entry{data, size};
}

std::span<const uint8_t> EmbeddedFile::Find(std::string_view name) {
  auto it = Table().find(name);
  if (it == Table().end()) return {};
  return {it->second.data, it->second.size};
}

bool EmbeddedFile::Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> EmbeddedFile::Names() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Table()) names.push_back(name);
  return names;
}

}  // namespace plat
