#pragma once
// The content loader: decodes a picture or a symbol library from bytes or from an address and
// reports "OnComplete", "OnFailed" and "OnProgress" (each event object made once). Outcomes
// arrive on the main thread after the call that started the load has returned.

#include <cmath>
#include <memory>
#include <string>

#include "plat/image/ContentLoader.h"
#include "plat/display/EventTarget.h"
#include "plat/display/Node.h"
#include "plat/Pixels.h"
#include "plat/image/SymbolLibrary.h"

namespace plat {
class Http;
}

class ILoader : public plat::EventTarget {
 public:
  // `http` serves Load (addresses); without one an address load fails. Not owned.
  explicit ILoader(bool allowCodeImport = false, plat::Http* http = nullptr);
  ~ILoader() override;

  std::string name;

  void DisableFlushing() { EnableFlush = false; }
  plat::ContentLoader* Load(const std::string& url);
  plat::ContentLoader* LoadBytes(plat::BytesRef bytes);
  // The loaded fraction of the last progress report; NaN before the first.
  double GetProgress() const { return progress; }
  // A new bitmap of the content's size with the content drawn into it; null without a picture.
  std::shared_ptr<plat::Pixels> GetBitmapData() const;
  // The content as a display node: the picture in a bitmap node; null otherwise.
  plat::NodeRef GetSwf() const;
  std::shared_ptr<const plat::LoadedContent> GetContent() const { return Content; }
  // The symbol the loaded library exports under `def`, or null.
  plat::SymbolRef GetDefinition(const std::string& def) const;
  void Flush();

  // The platform loader of the current load, or null.
  plat::ContentLoader* CurrentLoader() const { return Ldr.get(); }
  // Why the last load failed (for the log).
  const std::string& GetFailure() const { return Failure; }
  bool AllowsCodeImport() const { return AllowCodeImport; }

 private:
  plat::ContentLoader* Begin();
  plat::ContentLoader::Callbacks MakeCallbacks();
  void OnLoaded(std::shared_ptr<const plat::LoadedContent> c);
  void OnError(const std::string& reason);

  // Whether a symbol library may be loaded (the analogue of content carrying code); the
  // library is still data only: nothing in it is ever executed.
  bool AllowCodeImport;
  plat::Http* HttpClient;
  bool EnableFlush = true;
  double progress = NAN;
  std::unique_ptr<plat::ContentLoader> Ldr;
  std::shared_ptr<const plat::LoadedContent> Content;
  std::string Failure;
  plat::Event OnCompleteEvent{"OnComplete"};
  plat::Event OnFailedEvent{"OnFailed"};
  plat::Event OnProgressEvent{"OnProgress"};
};
