#pragma once
// The kit's one text element: a themed frame with a rich text field inside. Labels, messages,
// list entries, cells, button labels and every kind of input (single or multi-line, password,
// digits, decimals) are text zones. A zone measures its text for its owner's layout (the owner
// sizes it), converts between its formatted text and text data (a list of text runs, records
// {T, I, B, U, A, S, URL}), keeps an undo history while it is an input, corrects number inputs
// and marks misspelt words.
//
// Text data read back carries T, I, B, U, A and URL, never S; line breaks read "\n". Indices
// (caret, characters) count UTF-16 code units; texts go in and out as UTF-8.
//
// Callbacks (kit rule: a meta value given with a callback is passed last): the change, focus-in
// and focus-out callbacks get the text; the text-set, enter and click callbacks get nothing.
// After a user edit a number input is corrected first, so the change callback, the
// "OnTextChangeEvent" and the history only ever see corrected text.
//
// Held by shared_ptr like every node (std::make_shared<TextZone>("Inp"), or Create to add it to
// a parent). Whatever can call back after the zone is gone (the field's listeners, the timer that
// opens the full-screen editor) is removed or cancelled by its destructor.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmp/Callback.h"
#include "cmp/Widget.h"
#include "cmp/itf/MeasureCache.h"
#include "cmp/itf/SpellMarks.h"
#include "cmp/itf/TextDataHistory.h"
#include "plat/Value.h"
#include "plat/display/TextField.h"

class Frame;
class TextZoneHost;
namespace plat {
class Loop;
class RichLayout;
}  // namespace plat

class TextZone : public Widget {
 public:
  // Text data of more runs than this keeps the formats of the first ones, the last of them
  // running on to the end (the text itself is kept whole). Loading costs the layout of its
  // runs; the bound keeps hostile text data (a new format for every character of the longest
  // text) to the cost of laying out the longest plain text, under a second.
  static constexpr size_t kMaxLoadedRuns = 1 << 15;
  // A run's size factor gives at most this many pixels.
  static constexpr double kMaxFontSize = 512;

  // ---- text data (lists of text runs) ----
  static std::string TextDataToText(const plat::Value& runs);
  static void AddTextData(const plat::Value& runs, const plat::Value& more);
  static void AddText(const plat::Value& runs, const std::string& text, double size = 1,
                      bool bold = false, bool italic = false, int align = 0, bool underline = false);
  static void AddBreak(const plat::Value& runs);

  // `theme` is the key prefix ("Inp", "Dat", "Tag"...; "" draws a transparent frame and black
  // text); the frame shows when `hasframe`.
  explicit TextZone(std::string theme, bool hasframe = true);
  ~TextZone() override;
  // Made and added to `parent` (when given).
  static std::shared_ptr<TextZone> Create(const plat::NodeRef& parent, std::string theme,
                                          bool hasframe = true);

  void Remove() { removeFromParent(); }
  const std::shared_ptr<plat::TextField>& GetTextfield() const { return Field; }
  // Where the full-screen editor and the spell checker come from (none: in place, no checks).
  void SetHost(std::shared_ptr<TextZoneHost> host) { Host = std::move(host); }
  const std::shared_ptr<TextZoneHost>& GetHost() const { return Host; }

  // ---- input ----
  // An editable, selectable input with an undo history; spell checked when asked (and the
  // host's language is not "None"). The history and the hooks stay on for the zone's life.
  void SetInput(bool spellcheck = false);
  void DisableInput();
  bool IsInput() const;
  // The field is about to raise the soft keyboard: the host's full-screen editor takes over.
  void KeyboardActivate(plat::SoftKeyboardEvent& e);
  // The same 10 ms later, for an owner that ties it to the field's focus-in.
  void OnGlobalInputFocusIn();
  void SetOnEnter(Callback<>::Plain callback);
  void SetOnEnter(Callback<>::WithMeta callback, plat::Value meta);
  bool HasDecimalInput() const { return HasDecimalInputStat; }
  void SetDecimalInput();
  void SetIntergerInput(int64_t min = 0, int64_t max = 2147483647);

  // ---- layout ----
  void Update() { Scale(CW, CH); }
  void Scale(double w, double h);
  void SetValign(bool stat = true) { IsValign = stat; }
  // Layout steps open to owners: the field over the text area (x, y, w, h), and centring it.
  void UpdateTextfield(double x, double y, double w, double h);
  void CenterTextfield();

  // ---- measures ----
  // The height the text needs in width w: at least `min` and one row, cut down to a whole
  // multiple of ITS / 6. Cached per width and text version (min is not part of the key).
  int32_t GetHeightFor(double w, double min = 0, bool usebuffer = true);
  // The width the text needs on lines of height h, cached like the height.
  int32_t GetWidthFor(double h, bool usebuffer = true);
  struct TextSize {
    double W = 0;
    double H = 0;
  };
  TextSize GetTextSize() const;
  plat::TextLine GetLineMetrics() const;  // the first line's
  int32_t GetLineHeight() const;
  // For tests of the bounds.
  size_t MeasureCacheSize() const { return HeightBuf.Size() + WidthBuf.Size(); }

  // ---- format (set the format before the text: measures stay as they are) ----
  void SetFont(const std::string& font, bool embed = false);
  void SetBold(bool stat = true);
  void SetItalic(bool stat = true);
  void SetUnderline(bool stat = true);
  void SetColor(uint32_t color);
  void SetSize(double size);
  void SetAlignment(int align);  // 0 left, 1 centre, 2 right; others change nothing

  // ---- looks ----
  void SetHighlight(bool stat = true);
  void SetFrame(bool stat = true);
  // The frame's key: the prefix's "Sup" when true, "SupHig" when false.
  void Unselect(bool stat);

  // ---- input settings ----
  void SetPassword();
  void Restrict(const std::string& chars);
  void ReplaceText(int start, int end, const std::string& text);
  void SetMultiline(bool stat = true);
  void SetMaxChar(int max);
  void SetSelectable();
  void DisplaySoftwareKeyboard();
  int GetCaretIndex() const;
  void SetCaretIndex(int pos);
  std::optional<plat::Rect> GetCharBounds(int pos) const;
  // The top of the caret's line in field pixels, found without touching the text: no change,
  // history point or redraw.
  double GetCaretPosition() const;
  void Focus();
  bool IsRich() const { return IsRichStat; }
  void SetAsRich(bool stat = true) { IsRichStat = stat; }
  const std::string& GetRestrict() const;
  bool IsPassword() const;
  bool IsMultiline() const;
  int GetMaxChars() const;
  bool HasSpellCheck() const { return SpellCheckOn; }
  // Restriction, password, multi-line, maximum length, spell check, decimal input, then the text.
  void SetSettingsFrom(TextZone& zone);

  // ---- callbacks ----
  void SetOnTextSet(Callback<>::Plain callback);
  void SetOnTextSet(Callback<>::WithMeta callback, plat::Value meta);
  void SetOnChange(Callback<const std::string&>::Plain callback);
  void SetOnChange(Callback<const std::string&>::WithMeta callback, plat::Value meta);
  void DispatchOnChange();  // the change handling of a user edit
  void SetOnFocusOut(Callback<const std::string&>::Plain callback);
  void SetOnFocusOut(Callback<const std::string&>::WithMeta callback, plat::Value meta);
  void DispatchOnFocusOut();
  void SetOnFocusIn(Callback<const std::string&>::Plain callback);
  void SetOnFocusIn(Callback<const std::string&>::WithMeta callback, plat::Value meta);
  void DispatchOnFocusIn();
  // A tap anywhere on the zone, ahead of its other tap handlers.
  void SetCall(Callback<>::Plain onclick);
  void SetCall(Callback<>::WithMeta onclick, plat::Value meta);

  // ---- text ----
  std::string GetText() const;
  void SetText(const std::string& text);
  plat::Value GetTextData() const;
  void SetTextData(const plat::Value& runs);
  void ClearTextData();
  // Writes each run's first index (SI) and end (EI) into the runs given.
  void LoadTextData(const plat::Value& runs);
  int GetLastVisibleChar() const;
  uint64_t GetTextVersion() const { return TextVersion; }

  // ---- undo history (inputs) ----
  void Undo();
  void Redo();
  const TextDataHistory& GetHistory() const { return Hist; }

  const plat::NodeRef& GetSpellCheck() const { return SpellCheck; }
  const SpellMarks& GetSpellMarks() const { return Spell; }
  const std::shared_ptr<Frame>& GetFrame() const { return Fra; }

  // Dispatched at the zone.
  plat::Event OnTextChangeEvent{"OnTextChangeEvent"};
  plat::Event OnArrowScroll{"OnArrowScroll"};

 private:
  void Listen();
  void OnFieldEdited();
  void OnKeyDown(plat::KeyEvent& e);
  void HandleChange();
  void Correct();
  void AddHistoryPoint();
  void LoadPoint(const plat::Value* point);
  void ChangeFormat(const plat::FormatChange& change);
  plat::CharFormat LoadFormat() const;  // IM's default text format in the zone's text colour
  double TextHeightOf(const plat::LayoutSize& s) const;
  double TextHeight() const;  // at the field's width
  void DrawUnderlay();
  void DrawInputFrame();
  void DrawLinkMarks();
  void DrawSpellMarks();
  void DrawBounds();
  bool SpellActive() const;
  void SpellCheckAll();
  void SpellCheckAround(int caret);
  void OpenGlobalInput();

  std::string Theme;
  uint32_t TextColor = 0;
  std::shared_ptr<Frame> Fra;
  plat::NodeRef InputFrame, Underlay, Links, SpellCheck;
  std::shared_ptr<plat::TextField> Field;
  std::shared_ptr<TextZoneHost> Host;

  uint64_t TextVersion = 0;
  bool IsValign = false, IsHighlighted = false, IsFramed = false, IsRichStat = false;
  MeasureCache HeightBuf, WidthBuf;
  int PrevTxtLen = 0;
  bool HasDecimalInputStat = false;
  std::optional<int64_t> IntMin, IntMax;
  bool HistoryIsActive = false;
  TextDataHistory Hist;
  bool SpellCheckOn = false;
  SpellMarks Spell;
  bool InputHooked = false;

  Callback<> OnTextSet, OnEnter, OnClick;
  Callback<const std::string&> OnChange, OnFocusOut, OnFocusIn;
  bool ClickHooked = false;

  // Listeners on the field: the field may outlive the zone (an owner holding GetTextfield()).
  std::vector<plat::ListenerId> FieldListeners;
  plat::Loop* TimerLoop = nullptr;
  uint64_t GlobalInputTimer = 0;
  // The caret probe's own layout, made at the first probe.
  mutable std::unique_ptr<plat::RichLayout> Probe;
};
