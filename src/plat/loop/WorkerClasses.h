#pragma once
// The classes a worker program can create by name. A class registers itself with a factory; the
// worker's start looks the name up and keeps the instance for the worker's lifetime. Thread-safe:
// registration usually happens on the main thread, lookups on worker threads.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class WorkerClasses {
 public:
  using Instance = std::shared_ptr<void>;
  using Factory = std::function<Instance()>;

  // Registering a name again replaces its factory.
  static void Register(const std::string& name, Factory factory);
  static bool Has(const std::string& name);
  // Creates one instance; an unknown name gives an empty pointer.
  static Instance Create(const std::string& name);
  static std::vector<std::string> Names();
};

}  // namespace plat
