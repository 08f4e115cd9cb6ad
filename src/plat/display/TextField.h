#pragma once
// A box of rich text that shows, and as an input edits, an EditableText laid out by RichLayout.
// Its text starts 2 pixels inside the box on each side (the gutter); what does not fit is
// clipped, and the field scrolls by whole lines (and sideways when lines do not wrap) to keep the
// caret in view while the user edits. The box catches pointers.
//
// Input: the field takes the stage's keyboard focus when it is pressed (inputs and selectable
// fields) or told to (focus()); it gives it up when something else is pressed or takes the focus,
// or when it leaves the stage. A focused input gets the keys (arrows, Home/End, Backspace,
// Delete, Enter in a multi-line field, Ctrl+A/C/X/V, Ctrl+Z/Y), the typed text and the input
// method's composition through SDL; the clipboard is SDL's. On a touch holder (touchMode, or
// when pressed by a finger) an input first dispatches SoftKeyboardActivating. In a display
// field a tap on a link activates it: an "event:" link dispatches LinkActivated with its payload,
// a web link goes to the link opener.
//
// Indices are UTF-16 code units; positions are the field's own pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plat/display/Node.h"
#include "plat/display/TextFieldEvents.h"
#include "plat/display/TextFieldLinkOpener.h"
#include "plat/text/EditableText.h"
#include "plat/text/RichLayout.h"

namespace plat {

class KeyEvent;
class PointerEvent;

class TextField : public Node {
 public:
  // Dispatched at the field (all bubble).
  static constexpr const char* Changed = "fieldChanged";      // Event: after each user edit
  static constexpr const char* FocusIn = "fieldFocusIn";      // Event
  static constexpr const char* FocusOut = "fieldFocusOut";    // Event
  static constexpr const char* Scrolled = "fieldScrolled";    // Event: the scroll changed
  static constexpr const char* LinkActivated = "fieldLink";   // TextFieldLinkEvent
  static constexpr const char* SoftKeyboardActivating = "softKeyboardActivating";  // SoftKeyboardEvent

  static constexpr double kGutter = 2;
  enum class Kind { Display, Input };

  static std::shared_ptr<TextField> Create() { return std::make_shared<TextField>(); }
  TextField();
  ~TextField() override;

  // --- the box and its looks ---
  void setSize(double width, double height);  // negative or non-finite sizes count as 0
  double boxWidth() const { return boxW_; }
  double boxHeight() const { return boxH_; }
  void setBackground(std::optional<uint32_t> rgb);
  void setBorder(std::optional<uint32_t> rgb);

  // --- settings ---
  void setKind(Kind kind);
  Kind kind() const { return kind_; }
  void setSelectable(bool on);  // a display field whose text can be selected and copied
  bool selectable() const { return selectable_; }
  void setMultiline(bool on);   // Enter types a line break
  bool multiline() const { return model_.multiline(); }
  void setWordWrap(bool on);
  bool wordWrap() const { return wrap_; }
  void setPassword(bool on);
  bool password() const { return model_.password(); }
  void setRestrict(std::string_view pattern) { model_.setRestriction(pattern); }
  const std::string& restriction() const { return model_.restriction().pattern(); }
  void setMaxChars(int max) { model_.setMaxChars(max); }
  int maxChars() const { return model_.maxChars(); }
  void setTouchMode(bool on) { touchMode_ = on; }
  bool touchMode() const { return touchMode_; }
  void setWheelScrolls(bool on) { wheelScrolls_ = on; }
  void setUndoKeys(bool on) { undoKeys_ = on; }  // whether Ctrl+Z/Y undo here (default on)
  void setLinkOpener(std::shared_ptr<LinkOpener> opener) { opener_ = std::move(opener); }

  // --- text and formats (the program's changes: no restriction, no Changed event) ---
  std::string text() const { return model_.utf8(); }
  int length() const { return model_.length(); }
  uint64_t version() const { return model_.version(); }
  const EditableText& model() const { return model_; }
  void setText(std::string_view utf8);
  // The text with its formats at once (see EditableText::setText): laid out once, whatever the
  // number of runs.
  void setRichText(std::u16string_view text, const FormatRuns& formats);
  void replaceText(int start, int end, std::string_view utf8,
                   const std::optional<CharFormat>& format = std::nullopt);
  const CharFormat& defaultFormat() const { return model_.defaultFormat(); }
  // Also what an empty field's line (and its caret) is laid out in.
  void setDefaultFormat(const CharFormat& f);
  const CharFormat& formatAt(int i) const { return model_.formatAt(i); }
  void setFormat(int start, int end, const CharFormat& f);
  void changeFormat(int start, int end, const FormatChange& c);
  bool undo();
  bool redo();

  // --- measures (of the text at the box's width) ---
  double textWidth() const;
  double textHeight() const;  // every line with its leading
  int numLines() const;
  // A line's metrics; x and top in field pixels, not scrolled.
  TextLine lineMetrics(int line) const;
  int lineOfChar(int index) const;
  // The character's box in field pixels, scrolled; none for a line break or outside the text.
  std::optional<Rect> charBounds(int index) const;
  // The caret position nearest to a point in field pixels.
  int caretIndexAt(double x, double y) const;
  // The text's size laid out for a box `boxWidth` wide (cached per text version and width); at
  // the box's own width the field's layout answers.
  LayoutSize measureFor(double boxWidth) const;
  // The layout of the current text at the box's width (its counts show what was laid out).
  const RichLayout& layout() const {
    ensureLayout();
    return layout_;
  }

  // --- caret and selection ---
  int caretIndex() const { return model_.caret(); }
  int selectionBegin() const { return model_.selectionStart(); }
  int selectionEnd() const { return model_.selectionEnd(); }
  void setSelection(int anchor, int caret);
  void setCaretIndex(int index) { setSelection(index, index); }
  Rect caretBounds() const;  // field pixels, scrolled

  // --- scrolling ---
  int scrollLine() const { return scrollLine_; }  // the first line shown
  int maxScrollLine() const;
  void setScrollLine(int line);
  double scrollX() const { return scrollX_; }
  double maxScrollX() const;
  void setScrollX(double x);

  // --- focus and the keyboard ---
  void focus();  // takes the stage's keyboard focus (on a stage only)
  void blur();
  bool focused() const { return focused_; }
  // Asks for the soft keyboard (touch holders): dispatches SoftKeyboardActivating, then takes
  // the focus unless a listener prevented it. Answers whether the keyboard was asked for.
  bool requestSoftKeyboard();
  const std::u16string& composition() const { return composition_; }

 protected:
  void paintContent(cairo_t* cr) const override;
  Rect contentBounds() const override { return {0, 0, boxW_, boxH_}; }
  bool hitContent(double lx, double ly) const override { return contentBounds().contains(lx, ly); }

 private:
  struct RootHooks;
  void ensureLayout() const;
  double layoutWidth() const;  // the width the text is laid out in
  void changed();          // something shown changed
  void userEdited();       // after an edit by the user
  void caretMoved();       // after the user moved the caret
  void keepCaretVisible();
  void setScroll(int line, double x);
  void clampScroll();  // the scroll brought back within the text after a change
  double scrollTop() const;
  void paintText(cairo_t* cr) const;
  void paintCaret(cairo_t* cr) const;
  // Input (TextFieldInput.cpp).
  void listen();
  void onKeyDown(KeyEvent& e);
  void onTextInput(KeyEvent& e);
  void onTextEditing(KeyEvent& e);
  void onPointerDown(PointerEvent& e);
  void onPointerTap(PointerEvent& e);
  void onWheel(PointerEvent& e);
  void dragTo(double stageX, double stageY);
  bool moveCaret(int keyCode, bool shift, bool control);
  void copyToClipboard(bool cut);
  void pasteFromClipboard();
  void activateLink(int index);
  void gainFocus();
  void loseFocus();
  void updateInputRect() const;

  EditableText model_;
  mutable RichLayout layout_;
  mutable RichLayout compositionLayout_;
  mutable uint64_t laidVersion_ = ~uint64_t{0};
  mutable double laidWidth_ = -1;
  mutable bool laidWrap_ = false;
  double boxW_ = 100, boxH_ = 100;
  std::optional<uint32_t> background_, border_;
  Kind kind_ = Kind::Display;
  bool selectable_ = true;
  bool wrap_ = false;
  bool touchMode_ = false;
  bool wheelScrolls_ = true;
  bool undoKeys_ = true;
  bool focused_ = false;
  int scrollLine_ = 0;
  double scrollX_ = 0;
  std::u16string composition_;
  std::shared_ptr<LinkOpener> opener_;
  std::unique_ptr<RootHooks> hooks_;  // listeners on the stage's root while focused or dragging
  Event changedEvent_{Changed, true};
  Event focusInEvent_{FocusIn, true};
  Event focusOutEvent_{FocusOut, true};
  Event scrolledEvent_{Scrolled, true};
  TextFieldLinkEvent linkEvent_{LinkActivated, true};
  SoftKeyboardEvent softKeyboardEvent_{SoftKeyboardActivating, true};
  // The drawn text (a Cairo surface) reused while nothing shown changed and the field sits at
  // whole device pixels; the caret is drawn over it.
  mutable std::shared_ptr<void> picture_;
};

}  // namespace plat
