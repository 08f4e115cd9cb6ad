#pragma once
// The misspelt words of a text zone. The text is read with its separators (punctuation, quotes,
// line breaks) blanked, so positions in the blanked text are those of the text. A check looks at
// the words of a stretch, widened to whole words, and lists each word of two or more characters
// that the checker rejects; the marks are then found from the list alone (every place where a
// listed word stands as a whole word), without checking again. A listed word that no longer
// occurs leaves the list.

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class SpellMarks {
 public:
  // Answers whether a word is spelt right.
  using Checker = std::function<bool(std::u16string_view word)>;

  struct Mark {
    int start = 0;  // first code unit of the word
    int end = 0;    // after its last
    bool nearCaret = false;  // the caret stands inside the word or right after it
  };

  static bool IsSeparator(char16_t c);
  static std::u16string Blanked(std::u16string_view text);

  // Keeps the blanked text and checks the words between start and end.
  void Check(std::u16string_view text, int start, int end, const Checker& accept);
  // Where the listed words stand as whole words; drops the words that stand nowhere.
  std::vector<Mark> Find(int caret);
  void Clear();

  const std::vector<std::u16string>& Words() const { return WordLst; }
  const std::u16string& Text() const { return RepText; }

 private:
  std::u16string RepText;
  std::vector<std::u16string> WordLst;  // in the order they were found
  std::set<std::u16string> WordIdx;
};
