/*
 * Keeps a list of rejected words for a text and turns it into marks on demand. Check stores the
 * blanked text that Find later searches, so Check has to run first, and again when the text
 * changes. The vector and the set hold the same words, the vector for order and the set for
 * lookup, and have to be changed together.
 */
#include "cmp/itf/SpellMarks.h"

#include <algorithm>

namespace {

constexpr char16_t kBlank = u' ';
constexpr size_t kMinWord = 2;  // one letter is never marked

// The 25 characters that end a word besides the blank.
constexpr char16_t kSeparators[] = {
    u'"', u':', u'.', u',', u'(', u')', u';', u'-', u'?', u'!', u'\'', u'[', u']',
    u'/', u'`', u'\u201C', u'\u201D', u'*', u'\u2026', u'$', u'%', u'\r', u'\n', u'\u2018',
    u'\u2019'};

}  // namespace

bool SpellMarks::IsSeparator(char16_t c) {
  return std::find(std::begin(kSeparators), std::end(kSeparators), c) != std::end(kSeparators);
}

std::u16string SpellMarks::Blanked(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (IsSeparator(c)) c = kBlank;
  }
  return out;
}

void SpellMarks::Check(std::u16string_view text, int start, int end, const Checker& accept) {
  RepText = Blanked(text);
  const int n = static_cast<int>(RepText.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  // Widened to whole words: back to the last blank at or before the start, on to the first
  // blank at or after the end.
  int from = std::min(start, n - 1);
  while (from > 0 && RepText[static_cast<size_t>(from)] != kBlank) --from;
  // An empty text makes the start -1, which is raised to 0 so that no character is read.
  from = std::max(from, 0);
  int to = end;
  while (to < n && RepText[static_cast<size_t>(to)] != kBlank) ++to;
  // In "helo wrld" a check from 6 to 6 widens to 4 to 9, the blank at 4 is skipped, and only
  // "wrld" is tested.
  int i = from;
  while (i < to) {
    while (i < to && RepText[static_cast<size_t>(i)] == kBlank) ++i;
    int j = i;
    while (j < to && RepText[static_cast<size_t>(j)] != kBlank) ++j;
    if (j - i >= static_cast<int>(kMinWord)) {
      std::u16string word = RepText.substr(static_cast<size_t>(i), static_cast<size_t>(j - i));
      if (!WordIdx.count(word) && accept && !accept(word)) {
        WordIdx.insert(word);
        WordLst.push_back(std::move(word));
      }
    }
    i = j;
  }
}

std::vector<SpellMarks::Mark> SpellMarks::Find(int caret) {
  std::vector<Mark> marks;
  const size_t n = RepText.size();
  std::vector<std::u16string> kept;
  for (std::u16string& word : WordLst) {
    bool found = false;
    for (size_t p = RepText.find(word); p != std::u16string::npos; p = RepText.find(word, p + 1)) {
      const size_t e = p + word.size();
      // Looking for "he" in "the he" rejects position 1, where a letter stands before it, and
      // accepts 4.
      if ((p > 0 && RepText[p - 1] != kBlank) || (e < n && RepText[e] != kBlank)) continue;
      found = true;
      const int s = static_cast<int>(p), t = static_cast<int>(e);
      marks.push_back({s, t, caret > s && caret <= t});
    }
    if (found) {
      kept.push_back(std::move(word));
    } else {
      // Without this, a word typed again later would count as listed and never be marked.
      WordIdx.erase(word);
    }
  }
  WordLst = std::move(kept);
  return marks;
}

void SpellMarks::Clear() {
  RepText.clear();
  WordLst.clear();
  WordIdx.clear();
}
