/*
 * Maps class names to factories in one mutex-guarded table, so that worker code can create objects
 * by name from any thread.
 */
#include "plat/loop/WorkerClasses.h"

#include <map>
#include <mutex>

namespace plat {

namespace {
// The one process-wide table: worker classes are code, the same for every program instance.
struct Table {
  std::mutex mutex;
  std::map<std::string, WorkerClasses::Factory> factories;
};
Table& TheTable() {
  // Built on first use, which C++ makes thread-safe, so Register() also works during static
  // initialisation.
  static Table table;
  return table;
}
}  // namespace

void WorkerClasses::Register(const std::string& name, Factory factory) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Registering a name again replaces its factory.
  t.factories[name] = std::move(factory);
}

bool WorkerClasses::Has(const std::string& name) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.factories.count(name) != 0;
}

WorkerClasses::Instance WorkerClasses::Create(const std::string& name) {
  Factory factory;
  {
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.factories.find(name);
    if (it == t.factories.end()) return nullptr;
    // Copied so that it runs after the lock is released; a factory may then call Register() or
    // Create() itself without deadlock.
    factory = it->second;
  }
  return factory ? factory() : nullptr;
}

std::vector<std::string> WorkerClasses::Names() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::vector<std::string> names;
  for (const auto& [name, f] : t.factories) names.push_back(name);
  return names;
}

}  // namespace plat
