#pragma once
// A square picture cell: a named icon of the icon library, a bitmap or an encoded image, fitted
// into the inner square (the cell less its margin on every side), tinted and turned.
//
// Encoded bytes are decoded in the background; the picture arrives later on the main thread.
// Only the newest SetAsset lands: a decode that finishes after a newer picture was set, or after
// the asset is gone, is dropped.

#include <memory>
#include <string>
#include <variant>

#include "cmp/Widget.h"
#include "plat/Bytes.h"
#include "plat/Value.h"
#include "plat/Pixels.h"
#include "plat/display/BitmapNode.h"

class Asset : public Widget {
 public:
  // An icon name, a picture node showing a bitmap, a bitmap, or the bytes of an encoded image.
  using Source = std::variant<std::string, std::shared_ptr<plat::BitmapNode>,
                              std::shared_ptr<const plat::Pixels>, plat::BytesRef>;

  Asset(Source asset, double size, double offset, double rotation = 0);
  ~Asset() override;

  // Replaces the picture. A bitmap, a picture node or bytes end the tinting for good.
  void SetAsset(Source asset);
  // Places the picture for the rotation; paints the bounds while DAT's DrawBounds is set.
  void Update();
  void SetRotation(double rotation);
  // Tints every drawn pixel of the cell with the key's colour (its alpha kept), while tints apply.
  void SetTheme(const std::string& theme);
  void RemoveTheme();

  int32_t GetSize() const { return Size; }
  int32_t GetOffset() const { return Offset; }
  int32_t GetRotation() const { return Rotation; }
  bool HasTheme() const { return Themed; }
  // The picture shown, or null (none yet, bytes still decoding, or undecodable bytes).
  const std::shared_ptr<plat::BitmapNode>& GetPicture() const { return Picture; }
  bool Decoding() const { return PendingDecode != nullptr; }

 private:
  void Show(const plat::Pixels& bitmap);
  void Decode(plat::BytesRef bytes);
  void PaintBounds();

  int32_t Size;
  int32_t Offset;
  int32_t Rotation;
  bool Themed = true;
  std::shared_ptr<plat::BitmapNode> Picture;
  // The ticket of the decode in flight: a newer SetAsset or the destructor drops it, and a
  // completion whose ticket is gone does nothing.
  std::shared_ptr<int> PendingDecode;
};
