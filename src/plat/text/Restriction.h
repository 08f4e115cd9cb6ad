#pragma once
// The characters that may be typed into a field, written as a list: single characters and
// ranges with a hyphen ("a-z A-Z 0-9"); a backslash makes the next character literal ("\-" is
// the minus sign, "\\" the backslash, "\^" the caret); every "^" switches between listing
// allowed and excluded characters. A list that starts with "^" allows everything it does not
// exclude; otherwise only what it lists. A later entry overrides an earlier one ("a-z^m": every
// small letter but m). A hyphen at either end of the list is literal; a range written backwards
// ("z-a") holds nothing. The empty list restricts nothing.

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Restriction {
 public:
  Restriction() = default;
  explicit Restriction(std::string_view pattern);

  const std::string& pattern() const { return pattern_; }
  bool restricts() const { return !pattern_.empty(); }
  bool allows(char32_t c) const;

 private:
  struct Rule {
    char32_t lo = 0;
    char32_t hi = 0;
    bool allow = true;
  };
  std::string pattern_;
  std::vector<Rule> rules_;
  bool allowByDefault_ = true;
};

}  // namespace plat
