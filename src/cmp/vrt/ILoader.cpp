#include "cmp/vrt/ILoader.h"

#include <stdexcept>

#include "KE.h"
#include "plat/display/BitmapNode.h"

ILoader::ILoader(bool allowCodeImport, plat::Http* http)
    : AllowCodeImport(allowCodeImport), HttpClient(http) {}

ILoader::~ILoader() = default;

plat::ContentLoader* ILoader::Begin() {
  if (!KE::LOOP) throw std::logic_error("ILoader needs the program's loop");
  Content.reset();
  Failure.clear();
  // Only a loader allowed to import code takes a symbol library; any other wants a picture.
  Ldr = std::make_unique<plat::ContentLoader>(*KE::LOOP, HttpClient, plat::ImageLimits{},
                                              AllowCodeImport);
  return Ldr.get();
}

plat::ContentLoader::Callbacks ILoader::MakeCallbacks() {
  // The callbacks run only while Ldr exists (dropping it cancels them), so `this` is alive.
  plat::ContentLoader::Callbacks cb;
  cb.progress = [this](double loaded, double total) {
    progress = total > 0 ? loaded / total : NAN;
    dispatch(OnProgressEvent);
  };
  cb.complete = [this](std::shared_ptr<const plat::LoadedContent> c) { OnLoaded(std::move(c)); };
  cb.failed = [this](const std::string& reason) { OnError(reason); };
  return cb;
}

plat::ContentLoader* ILoader::Load(const std::string& url) {
  plat::ContentLoader* l = Begin();
  l->loadUrl(url, MakeCallbacks());
  return l;
}

plat::ContentLoader* ILoader::LoadBytes(plat::BytesRef bytes) {
  plat::ContentLoader* l = Begin();
  l->loadBytes(std::move(bytes), MakeCallbacks());
  return l;
}

void ILoader::OnLoaded(std::shared_ptr<const plat::LoadedContent> c) {
  Content = std::move(c);
  plat::ContentLoader* current = Ldr.get();
  dispatch(OnCompleteEvent);
  // A listener may have started a new load; only this load's content is flushed.
  if (EnableFlush && Ldr.get() == current) Flush();
}

void ILoader::OnError(const std::string& reason) {
  Failure = reason;
  plat::ContentLoader* current = Ldr.get();
  dispatch(OnFailedEvent);
  if (Ldr.get() == current) Flush();
}

std::shared_ptr<plat::Pixels> ILoader::GetBitmapData() const {
  if (!Content || !Content->image) return nullptr;
  auto out = std::make_shared<plat::Pixels>(*Content->image);
  // Drawn over a transparent bitmap, a fully transparent pixel stays transparent black.
  for (uint32_t& p : out->pixels()) {
    if ((p >> 24) == 0) p = 0;
  }
  return out;
}

plat::NodeRef ILoader::GetSwf() const {
  if (!Content || !Content->image) return nullptr;
  return plat::BitmapNode::Create(Content->image);
}

plat::SymbolRef ILoader::GetDefinition(const std::string& def) const {
  if (!Content || !Content->library) return nullptr;
  return Content->library->find(def);
}

void ILoader::Flush() {
  // The loader may be flushed from inside its own callback; it is released after the callback
  // returns (the loop holds the running task, not the loader).
  if (Ldr) Ldr->cancel();
  Ldr.reset();
  Content.reset();
}
