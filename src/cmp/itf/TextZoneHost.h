#pragma once
// What a text zone asks of the program beyond the theme: the full-screen editor that takes over
// an input on a touch holder, and the spell checker. The interface manager does not offer either
// yet; until a host is given, an input edits in place and nothing is spell checked.

#include <string>

class TextZone;

class TextZoneHost {
 public:
  virtual ~TextZoneHost() = default;
  // Opens the full-screen editor on a copy of the zone; answers whether it took the zone (the
  // field then neither takes the focus nor raises the keyboard).
  virtual bool DisplayGlobalInput(TextZone& zone) = 0;
  // "None" turns spell checking off.
  virtual std::string GetSpellCheckerLanguage() const = 0;
  // Whether the word (UTF-8) is spelt right.
  virtual bool CheckWord(const std::string& word) = 0;
};
