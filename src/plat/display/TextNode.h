#pragma once
// A node showing one plain text in one font and colour, laid out by Pango from the node's origin
// (top-left of the first line). "\n" breaks lines. The text's logical box catches pointers.

#include <cstdint>
#include <memory>
#include <string>

#include "plat/display/Node.h"
#include "plat/text/TextMetrics.h"

namespace plat {

class TextNode : public Node {
 public:
  static std::shared_ptr<TextNode> Create(std::string text = {}, FontSpec font = {},
                                          uint32_t rgb = 0) {
    auto n = std::make_shared<TextNode>();
    n->setFont(std::move(font));
    n->setColor(rgb);
    n->setText(std::move(text));
    return n;
  }
  TextNode();
  ~TextNode() override;
  void setText(std::string utf8);
  const std::string& text() const { return text_; }
  void setFont(FontSpec f);
  const FontSpec& font() const { return font_; }
  void setColor(uint32_t rgb);
  uint32_t color() const { return rgb_; }
  TextSize size() const;  // the laid-out text's logical size

 protected:
  void paintContent(cairo_t* cr) const override;
  const Picture* contentPicture(int* x, int* y) const override;
  Rect contentBounds() const override;
  bool hitContent(double lx, double ly) const override;

 private:
  void ensureLayout() const;
  std::string text_;
  FontSpec font_;
  uint32_t rgb_ = 0;
  mutable std::shared_ptr<void> layout_;  // PangoLayout, made on this thread when first needed
  mutable TextSize size_;
  const Picture* picture() const;  // made when first needed
  mutable std::shared_ptr<Picture> picture_;  // the drawn text, for whole-pixel places
  mutable int picX_ = 0, picY_ = 0;
};

}  // namespace plat
