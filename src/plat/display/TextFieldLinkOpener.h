#pragma once
// How a text field opens a web link: behind an interface, so tests put a recorder in its place.
// The desktop's opener starts `xdg-open` (or the program given) with the address as its one
// argument: no shell ever reads the address, and only http and https addresses are opened.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Answers whether the link was handed on.
  virtual bool open(const std::string& url) = 0;
  // http:// or https:// with a host, no blanks or control characters, at most 8 KiB.
  static bool IsWebAddress(std::string_view url);
};

class BrowserLinkOpener : public LinkOpener {
 public:
  explicit BrowserLinkOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  // Starts the program and does not wait for it (it is not left as a zombie either).
  bool open(const std::string& url) override;
  // The argument vector for a web address; empty for anything else.
  static std::vector<std::string> Arguments(const std::string& program, const std::string& url);

 private:
  std::string program_;
};

}  // namespace plat
