/*
 * Reads text values out of a request, turning a bad one into a CommandFailure that names the key,
 * and maps command names to their access level and handler.
 */
#include "CommandTable.h"

namespace gameserver {

std::string CommandCall::text(const char* key, size_t maxBytes) const {
  plat::Value v = request_.get(key);
  if (!v.isText()) throw CommandFailure(std::string("Missing or invalid request value: ") + key);
  if (v.text().size() > maxBytes)
    throw CommandFailure(std::string("Request value too long: ") + key);
  return v.text();
}

std::string CommandCall::textOrEmpty(const char* key, size_t maxBytes) const {
  // Only an absent value becomes empty; a value of another type still throws in text().
  if (request_.get(key).isNone()) return {};
  return text(key, maxBytes);
}

void CommandTable::add(const std::string& name, Access access, Handler handler) {
  // emplace leaves the first entry in place when the name is taken.
  if (!entries_.emplace(name, Entry{access, std::move(handler)}).second) {
    throw std::logic_error("command registered twice: " + name);
  }
}

const CommandTable::Entry* CommandTable::find(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace gameserver
