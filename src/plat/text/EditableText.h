#pragma once
// The model of an editable rich text, apart from any drawing: the text (UTF-16 code units, the
// unit of every index here), one format per character, the caret and the selection, and a
// bounded undo history. What a user types goes through the restriction and the maximum length;
// what the program sets does not. In password mode the text is shown as bullets and cannot be
// copied or cut. Line breaks are kept as "\n" (a carriage return, alone or before "\n", becomes
// one). Indices from outside are clamped into the text and never split a surrogate pair.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plat/text/EditHistory.h"
#include "plat/text/FormatRuns.h"
#include "plat/text/Restriction.h"
#include "plat/text/TextFormat.h"

namespace plat {

class EditableText {
 public:
  // A longer text is cut here, whoever sets it: layout time grows with the text (this much
  // takes about half a second).
  static constexpr int kMaxLength = 1 << 18;

  // --- text ---
  const std::u16string& text() const { return text_; }
  std::string utf8() const;
  int length() const { return static_cast<int>(text_.size()); }
  // Grows with every change of the text or of a format (for caches of what depends on them).
  uint64_t version() const { return version_; }

  // The whole text anew in the default format; the selection is kept where it still fits; the
  // history starts again.
  void setText(std::string_view utf8);
  void setText(std::u16string_view text);
  // The same with the text's formats, in one step however many runs there are. `formats` counts
  // in `text` as given: a line break taken out of "\r\n" leaves its run, the text beyond the
  // runs takes the default format, runs beyond the text are dropped.
  void setText(std::u16string_view text, const FormatRuns& formats);
  // The program's replacement of [start, end): no restriction or maximum length. The new text
  // takes `format`, or without it the format of the first replaced character (of the one before
  // `start` when nothing is replaced; the default format in an empty text). Undoable.
  void replace(int start, int end, std::string_view utf8,
               const std::optional<CharFormat>& format = std::nullopt);
  void replace(int start, int end, std::u16string_view text,
               const std::optional<CharFormat>& format = std::nullopt);

  // --- formats ---
  // The format of text put into an empty text, and what an empty text's line is laid out in
  // (so a change moves the version).
  const CharFormat& defaultFormat() const { return defaultFormat_; }
  void setDefaultFormat(const CharFormat& f);
  const CharFormat& formatAt(int i) const { return formats_.at(i, defaultFormat_); }
  const FormatRuns& formats() const { return formats_; }
  void setFormat(int start, int end, const CharFormat& f);
  void changeFormat(int start, int end, const FormatChange& c);

  // --- caret and selection (the anchor is the end that stays when the selection grows) ---
  int caret() const { return caret_; }
  int anchor() const { return anchor_; }
  int selectionStart() const { return std::min(anchor_, caret_); }
  int selectionEnd() const { return std::max(anchor_, caret_); }
  bool hasSelection() const { return anchor_ != caret_; }
  void select(int anchor, int caret);
  void setCaret(int i) { select(i, i); }
  void selectAll() { select(0, length()); }

  // --- what the user does; each answers whether the text changed ---
  bool type(std::string_view utf8);  // replaces the selection with the allowed part
  bool type(std::u16string_view text);
  bool backspace();      // the selection, or the character before the caret
  bool deleteForward();  // the selection, or the character cluster after the caret
  // The selected text for the clipboard; nothing in password mode or without a selection.
  std::optional<std::string> copy() const;
  bool cut();  // refused (false) in password mode
  bool undo();
  bool redo();
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  EditHistory& history() { return history_; }
  // What typing `text` would put in: allowed characters, no control characters (line breaks
  // only when multi-line), cut to the room the maximum length leaves beside the selection.
  std::u16string filterTyped(std::u16string_view text) const;

  // --- settings ---
  void setRestriction(std::string_view pattern) { restriction_ = Restriction(pattern); }
  const Restriction& restriction() const { return restriction_; }
  void setMaxChars(int max) { maxChars_ = max > 0 ? max : 0; }  // 0: no limit
  int maxChars() const { return maxChars_; }
  void setPassword(bool on);
  bool password() const { return password_; }
  void setMultiline(bool on) { multiline_ = on; }
  bool multiline() const { return multiline_; }

  // What is shown: the text, or in password mode one bullet per code unit (line breaks kept).
  std::u16string displayText() const;

  // --- caret steps (character clusters and words, as the text's script breaks them) ---
  int nextCursor(int i) const;
  int previousCursor(int i) const;
  int nextWordEnd(int i) const;
  int previousWordStart(int i) const;
  int snap(int i) const;  // clamped, not inside a surrogate pair

 private:
  void apply(int start, int end, const std::u16string& text, const FormatRuns& formats);
  void edit(int start, int end, const std::u16string& text, const FormatRuns& formats,
            int caretAfter);
  void record(int start, int end, const std::u16string& text, const FormatRuns& formats,
              int anchorAfter, int caretAfter);
  const CharFormat& insertFormat(int start, int end) const;

  std::u16string text_;
  FormatRuns formats_;
  CharFormat defaultFormat_;
  int anchor_ = 0, caret_ = 0;
  uint64_t version_ = 0;
  EditHistory history_;
  Restriction restriction_;
  int maxChars_ = 0;
  bool password_ = false;
  bool multiline_ = false;
};

}  // namespace plat
