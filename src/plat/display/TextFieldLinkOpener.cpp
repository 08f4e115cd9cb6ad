/*
 * Checks that an address is a web link, builds an argument vector from it and starts the
 * configured program with that vector; an empty vector marks a refused address and stops open
 * before anything is started.
 */
#include "plat/display/TextFieldLinkOpener.h"

#include <glib.h>

#include <cctype>

namespace plat {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool LinkOpener::IsWebAddress(std::string_view url) {
  constexpr size_t kMaxUrl = 8192;
  if (url.size() > kMaxUrl) return false;
  size_t host = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
  if (host == 0 || host >= url.size() || url[host] == '/') return false;
  for (char c : url) {
    // Unsigned, so UTF-8 bytes from 0x80 up pass; where char is signed they would compare as
    // negative and be refused.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::vector<std::string> BrowserLinkOpener::Arguments(const std::string& program,
                                                      const std::string& url) {
  if (!IsWebAddress(url) || program.empty()) return {};
  return {program, url};
}

bool BrowserLinkOpener::open(const std::string& url) {
  std::vector<std::string> args = Arguments(program_, url);
  if (args.empty()) return false;
  std::vector<gchar*> argv;
  // argv borrows the strings in args, so args must stay unchanged until the spawn returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program through a child of its own that it
  // waits for, so the browser's opener belongs to init and leaves no zombie behind.
  gboolean ok = g_spawn_async(nullptr, argv.data(), nullptr,
                              static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH |
                                                       G_SPAWN_STDOUT_TO_DEV_NULL |
                                                       G_SPAWN_STDERR_TO_DEV_NULL),
                              nullptr, nullptr, nullptr, &error);
  if (error) g_error_free(error);
  return ok;
}

}  // namespace plat
