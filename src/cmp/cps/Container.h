#pragma once
// A box with a themed background, named sub-areas of which the owner shows one at a time, and a
// centred message that takes the content's place ("no data", "loading"). Image views, lists,
// grids, tree menus and the video player show their content and their messages through it.
//
// The owner puts content into GetCnt(), or into sub-areas made with AddCnt(id) and chosen with
// ShowCnt(id); it places the box with Move and lays it out with Scale, then lays out its content
// itself (the sub-areas are plain nodes, not sized here). While a message shows, the content is
// hidden; the message lies over the content node, so it stays visible while the content is not.
//
//   auto box = std::make_shared<Container>("Men");
//   box->AddCnt("list")->addChild(list);
//   box->Scale(w, h);
//   box->DisplayMessage("Nothing here yet");   // centred, wrapped within six rows' width
//   box->RemoveMessage();                      // the content again

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "cmp/Widget.h"

class Frame;
class TextZone;

class Container : public Widget {
 public:
  // The message never grows wider than this many rows (ITS).
  static constexpr int kMessageRows = 6;

  // `theme` is a key prefix; the background is its "Sup" fill, drawn only when the prefix is
  // not empty.
  explicit Container(std::string theme = "Dat");

  // The content node.
  const plat::NodeRef& GetCnt() const { return Cnt; }
  // The sub-area registered under id, or null for an id never added.
  plat::NodeRef GetCnt(const std::string& id) const;
  // A new node inside the content node, registered under id. An id given again names the new
  // node from then on; the older one stays where it is, no longer registered.
  plat::NodeRef AddCnt(const std::string& id);
  // Shows the registered sub-area of that id and hides every other one (all of them for an id
  // never added).
  void ShowCnt(const std::string& id);

  // Keeps w x h, fills the background over it and lays the message out when one shows. A size
  // below 0 is kept as given but laid out as 0.
  void Scale(double w, double h);
  void Update() { Scale(CW, CH); }

  // Shows `txt` in place of the content (the message is made on first use) and lays out again.
  // Nothing is drawn before the owner's first Scale: that layout shows and places the message.
  void DisplayMessage(const std::string& txt);
  // Removes the message, if any, shows the content and lays out again (once laid out).
  void RemoveMessage();
  // Sizes the message for its text (at most kMessageRows rows wide) and centres it in the kept
  // size; nothing without a message.
  void ScaleMessage();

  const std::string& GetTheme() const { return Theme; }
  const std::shared_ptr<Frame>& GetFrame() const { return Background; }
  // The message zone while a message shows, else null.
  const std::shared_ptr<TextZone>& GetMessage() const { return Message; }

 private:
  std::string Theme;
  std::shared_ptr<Frame> Background;
  plat::NodeRef Cnt;
  std::map<std::string, plat::NodeRef> Areas;
  std::shared_ptr<TextZone> Message;
  bool LaidOut = false;
};
