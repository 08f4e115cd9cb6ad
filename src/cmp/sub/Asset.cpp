/*
 * Turns four kinds of picture source into one scaled bitmap node inside a square cell. SetAsset
 * drops the old picture and any decode in flight, then shows the new source through Show or passes
 * bytes to Decode, whose result re-enters SetAsset as a plain bitmap. Show reads Size and Offset,
 * so the constructor sets them before its first SetAsset; Update then turns and places the node.
 */
#include "cmp/sub/Asset.h"

#include <algorithm>
#include <cmath>

#include "KH.h"
#include "cmp/Kit.h"
#include "sys/IM.h"

Asset::Asset(Source asset, double size, double offset, double rotation)
    : Size(kit::Cut(size)), Offset(kit::Cut(offset)), Rotation(kit::Cut(rotation)) {
  name = "Asset";
  KeepSize(Size, Size);
  SetAsset(std::move(asset));
}

Asset::~Asset() = default;

void Asset::SetAsset(Source asset) {
  // Nothing sets Themed back to true, so SetTheme stays without effect even if an icon name
  // follows later.
  if (!std::holds_alternative<std::string>(asset)) {
    Themed = false;
    RemoveTheme();
  }
  PendingDecode.reset();
  if (Picture) {
    removeChild(Picture);
    Picture.reset();
  }
  if (auto* bytes = std::get_if<plat::BytesRef>(&asset)) {
    if (*bytes) Decode(*bytes);
    // The cell stays without a picture for now; a successful decode calls SetAsset again, which
    // shows and places it.
    return;
  }
  if (auto* icon = std::get_if<std::string>(&asset)) {
    Show(*kit::Theme().GetBmpIcon(*icon));
  } else if (auto* node = std::get_if<std::shared_ptr<plat::BitmapNode>>(&asset)) {
    if (*node && (*node)->pixels()) Show(*(*node)->pixels());
  } else if (auto* bitmap = std::get_if<std::shared_ptr<const plat::Pixels>>(&asset)) {
    if (*bitmap) Show(**bitmap);
  }
  Update();
}

void Asset::Decode(plat::BytesRef bytes) {
  auto ticket = std::make_shared<int>(0);
  PendingDecode = ticket;
  std::weak_ptr<int> weak = ticket;
  // `this` is reached only while the ticket lives, and the asset holds its only owner.
  KH::LoadImage(
      std::move(bytes),
      [this, weak](KH::Bitmap decoded, const plat::Value&) {
        if (weak.expired()) return;
        PendingDecode.reset();
        if (!decoded || decoded->empty()) return;
        SetAsset(std::shared_ptr<const plat::Pixels>(KH::CenterBitmapData(*decoded, Size, Size)));
      },
      nullptr,
      [this, weak](const plat::Value&) {
        if (!weak.expired()) PendingDecode.reset();
      });
}

void Asset::Show(const plat::Pixels& bitmap) {
  if (bitmap.empty()) return;
  const double inner = Size - 2.0 * Offset;
  // The smaller ratio keeps the proportions: size 50 and offset 5 leave 40, so an 80 by 20 bitmap
  // is scaled by 0.5 to 40 by 10.
  const double ratio = std::min(inner / bitmap.width(), inner / bitmap.height());
  KH::Bitmap scaled = KH::ScaleBitmapData(bitmap, ratio);
  Picture = plat::BitmapNode::Create(scaled, true);
  Picture->name = "Picture";
  addChild(Picture);
}

void Asset::Update() {
  if (Picture) {
    // The picture turns about its own top-left corner; the shift brings the turned picture back
    // over the inner square.
    const double half = (Size - 2.0 * Offset) / 2;
    const double a = KH::DegToRad(Rotation);
    // Where the inner square's centre lands after the turn. With size 40, offset 0 and 90 degrees,
    // half is 20 and the centre lands at (-20, 20), so the picture is shifted by (40, 0).
    const double px = half * std::cos(a) - half * std::sin(a);
    const double py = half * std::sin(a) + half * std::cos(a);
    Picture->setRotation(Rotation);
    Picture->setPosition(Offset + kit::Cut(half - px), Offset + kit::Cut(half - py));
  }
  PaintBounds();
}

void Asset::PaintBounds() {
  plat::Pen& p = pen();
  p.clear();
  if (!kit::DrawBounds()) return;
  p.lineStyle(1, 0x000000, 1);
  p.fill(0x000000, 0.6);
  p.rect(0, 0, Size - 1, Size - 1);
  p.endFill();
}

void Asset::SetRotation(double rotation) {
  Rotation = kit::Cut(rotation);
  Update();
}

void Asset::SetTheme(const std::string& theme) {
  if (Themed) kit::Theme().SetThemeDataToAsset(*this, theme);
}

void Asset::RemoveTheme() { kit::Theme().RemoveAssetTheme(*this); }
