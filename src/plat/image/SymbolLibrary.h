#pragma once
// A library of named vector symbols: one SVG document whose <symbol id="..."> elements are the
// symbols, each drawn on its own viewBox (the icon library uses 100 x 100). Symbols are pure data
// rendered by librsvg; nothing in a library is ever executed, and references outside the document
// are not followed. Parsing may run on any thread; drawing happens on the drawing thread.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plat/display/Node.h"

namespace plat {

class SymbolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Symbol {
 public:
  ~Symbol();
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  const std::string& id() const { return id_; }
  double width() const { return width_; }
  double height() const { return height_; }
  // Draws the symbol with its viewBox mapped onto (0, 0, width, height) of the current user space.
  void draw(cairo_t* cr) const;

 private:
  friend class SymbolLibrary;
  Symbol(std::string id, double w, double h, void* handle);
  std::string id_;
  double width_, height_;
  void* handle_;  // RsvgHandle*
};
using SymbolRef = std::shared_ptr<const Symbol>;

class SymbolLibrary {
 public:
  // Parses the library; throws SymbolError when the text is not a library of well-formed symbols.
  static std::shared_ptr<const SymbolLibrary> Parse(std::string_view svg);
  // Whether the bytes look like an SVG document (an XML declaration or an <svg> root first).
  static bool LooksLikeSvg(std::string_view bytes);

  // The symbol exported under `id`, or null.
  SymbolRef find(const std::string& id) const;
  std::vector<std::string> ids() const;
  size_t size() const { return symbols_.size(); }

 private:
  std::map<std::string, SymbolRef> symbols_;
};

// A node drawing one symbol (a new instance of it); its whole box catches pointers.
class SymbolNode : public Node {
 public:
  explicit SymbolNode(SymbolRef s) : symbol_(std::move(s)) {}
  static std::shared_ptr<SymbolNode> Create(SymbolRef s) {
    return std::make_shared<SymbolNode>(std::move(s));
  }
  const SymbolRef& symbol() const { return symbol_; }

 protected:
  void paintContent(cairo_t* cr) const override;
  Rect contentBounds() const override;
  bool hitContent(double lx, double ly) const override;

 private:
  SymbolRef symbol_;
};

}  // namespace plat
