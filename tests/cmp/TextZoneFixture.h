#pragma once
// Text zones in a game program on the headless stage (see KitFixture.h), with the text metrics
// of an interface size as the start-up computes them and a host whose spell checker and
// full-screen editor are scripted.

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "cmp/itf/TextZone.h"
#include "cmp/itf/TextZoneHost.h"
#include "plat/display/Stage.h"

namespace kittest {

class ScriptedHost : public TextZoneHost {
 public:
  std::string language = "en";
  std::set<std::string> misspelt;  // every other word is spelt right
  bool takesZones = true;
  std::vector<TextZone*> opened;
  std::vector<std::string> checked;

  bool DisplayGlobalInput(TextZone& zone) override {
    opened.push_back(&zone);
    return takesZones;
  }
  std::string GetSpellCheckerLanguage() const override { return language; }
  bool CheckWord(const std::string& word) override {
    checked.push_back(word);
    return !misspelt.count(word);
  }
};

class ZoneProgram : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    UseTextMetrics(40);
  }

  // ITS, IOF, SPS, TXS and LNS of an interface size.
  void UseTextMetrics(int its) {
    UseMetrics(its);
    KE::DAT.set("TXS", im().PixelToFontSize(its - its * 0.25 * 2));
    KE::DAT.set("LNS", std::trunc(its / 30.0));
  }
  static int Txs() { return static_cast<int>(KE::DAT.get("TXS").number()); }
  static double Iof() { return KE::DAT.get("IOF").number(); }

  // A zone on the interface layer, laid out at w x h.
  std::shared_ptr<TextZone> Zone(const std::string& theme = "Inp", double w = 300, double h = 120) {
    auto z = TextZone::Create(layer(), theme);
    z->Move(10, 10);
    z->Scale(w, h);
    return z;
  }
  std::shared_ptr<TextZone> Input(const std::string& theme = "Inp") {
    auto z = Zone(theme);
    z->SetInput();
    z->Update();
    return z;
  }

  // What a player does: focus the field (the caret goes to the end), type, press keys.
  void Type(TextZone& z, const std::string& text) {
    if (!z.GetTextfield()->focused()) z.Focus();
    stage->injectText(text);
  }
  void Key(int code, bool control = false, bool shift = false) {
    stage->injectKeyDown(code, shift, control);
    stage->injectKeyUp(code);
  }
  void Tap(const plat::Node& n, double x, double y) {
    const plat::Point p = n.localToGlobal({x, y});
    stage->injectPointerDown(0, p.x, p.y);
    stage->injectPointerUp(0, p.x, p.y);
  }
};

// A compact picture of text data: each run as T/flags, flags I B U, A<n>, S when present, and
// the link after "@".
inline std::string Describe(const plat::Value& runs) {
  std::string out;
  if (!runs.isList()) return "<not a list>";
  for (const plat::Value& r : runs.list()->items) {
    if (!out.empty()) out += " | ";
    std::string t = r.get("T").textOr("?");
    for (size_t i = 0; (i = t.find('\n', i)) != std::string::npos;) t.replace(i, 1, "\\n");
    out += t + "/";
    if (r.get("I").boolOr(false)) out += "I";
    if (r.get("B").boolOr(false)) out += "B";
    if (r.get("U").boolOr(false)) out += "U";
    out += "A" + std::to_string(static_cast<int>(r.get("A").numberOr(-1)));
    if (!r.get("S").isAbsent()) out += "S";
    const plat::Value url = r.get("URL");
    if (url.isAbsent()) {
      out += "-";
    } else if (!url.textOr("").empty()) {
      out += "@" + url.text();
    }
  }
  return out;
}

// A run from a short style: "B", "I", "U", "A1", "S2", "@url" in any order, space separated.
inline plat::Value R(const std::string& text, const std::string& style = "") {
  const size_t at = style.find('@');
  const std::string flags = style.substr(0, at);
  plat::Value r = plat::Value::NewRecord();
  r.set("T", text);
  r.set("I", flags.find('I') != std::string::npos);
  r.set("B", flags.find('B') != std::string::npos);
  r.set("U", flags.find('U') != std::string::npos);
  size_t a = flags.find('A');
  r.set("A", a == std::string::npos ? 0 : flags[a + 1] - '0');
  size_t s = flags.find('S');
  if (s != std::string::npos) r.set("S", flags[s + 1] - '0');
  if (at != std::string::npos) r.set("URL", style.substr(at + 1));
  return r;
}

inline plat::Value Runs(std::initializer_list<plat::Value> runs) {
  plat::Value list = plat::Value::NewList();
  for (const plat::Value& r : runs) list.push(r);
  return list;
}

}  // namespace kittest
