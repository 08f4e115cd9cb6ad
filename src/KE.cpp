#include "KE.h"

#include <cstdio>

#include "GameHandler.h"
#include "KH.h"
#include "WH.h"
#include "plat/loop/Loop.h"
#include "plat/display/Stage.h"
#include "plat/loop/Worker.h"
#include "sys/IM.h"
#include "sys/SC.h"
#include "sys/UD.h"

thread_local plat::Value KE::DAT;
thread_local std::shared_ptr<IM> KE::ITM;
thread_local std::shared_ptr<GameHandler> KE::ITH;
thread_local std::shared_ptr<UD> KE::UDH;
thread_local std::shared_ptr<SC> KE::SVC;
thread_local std::shared_ptr<void> KE::AFM;
thread_local std::shared_ptr<void> KE::ACM;
thread_local plat::Loop* KE::LOOP = nullptr;
thread_local std::shared_ptr<plat::Mixer> KE::AUDIO;
thread_local KE* KE::APP = nullptr;

namespace {

// The game program's handler until the game shell takes its place.
class IdleHandler : public GameHandler {
 public:
  void Init() override {}
  void Update() override {}
};

}  // namespace

void KE::CreateGameProgram(plat::Loop& loop, std::shared_ptr<GameHandler> handler) {
  LOOP = &loop;
  DAT = plat::Value::NewRecord();
  ITM = std::make_shared<IM>();
  ITM->UseThemeSection();  // icon library, background and theme table join the start-up
  ITH = handler ? std::move(handler) : std::make_shared<IdleHandler>();
  UDH = std::make_shared<UD>();
  SVC = std::make_shared<SC>();
}

void KE::CreateWorkerProgram(plat::Loop& loop) {
  LOOP = &loop;
  DAT = plat::Value::NewRecord();
  ITM = std::make_shared<IM>();
  ITH = std::make_shared<WH>();
  UDH = std::make_shared<UD>();
  SVC = std::make_shared<SC>();
}

void KE::ReleaseProgram() {
  // A picture still decoding on its thread would post its result into a loop that its owner
  // may destroy next.
  KH::WaitForImageDecodes();
  KH::DropImageDecodes();
  // In reverse order of creation: later members may refer to earlier ones.
  SVC.reset();
  UDH.reset();
  ITH.reset();
  ITM.reset();
  DAT = plat::Value();
  AFM.reset();
  ACM.reset();
  AUDIO.reset();  // after everything that plays sounds
  APP = nullptr;
  LOOP = nullptr;
}

KE::KE(bool autoinit) : KE(autoinit, Settings()) {}

KE::KE(bool autoinit, Settings settings) : Node(plat::Node::Create()), Config(std::move(settings)) {
  Node->name = "KE";
  if (!autoinit) return;
  AddedListener = Node->addListener(plat::Event::AddedToStage, [this](plat::Event&) {
    if (Started) return;
    Started = true;
    if (plat::Worker::Current())
      Init(plat::Value(), Node->stage(), "Browser", nullptr);
    else
      Init(plat::Value(Config.server), Node->stage(), Config.holderType, nullptr);
  });
}

KE::~KE() {
  Node->removeListener(AddedListener);
  if (APP == this) APP = nullptr;
}

void KE::Init(const plat::Value& url, plat::Stage* stage, const std::string& holdertype,
              std::shared_ptr<void> holdercls) {
  StageRef = stage;
  const bool gameProgram = plat::Worker::Current() == nullptr;
  if (gameProgram && stage) stage->setKeepAwake(true);
  // A holder object could offer a file and a camera manager; neither program gives one.
  if (gameProgram) APP = this;
  ITM->Init(url, stage, holdertype, std::move(holdercls));
}

void KE::CloseApp() {
  if (StageRef) StageRef->exit();
  else if (LOOP) LOOP->quit();
}

void KE::RunWorkerProgram(plat::Worker& worker) {
  WH::RegisterWorkerClasses();
  CreateWorkerProgram(worker.loop());
  worker.atEnd([] { ReleaseProgram(); });
  // The worker's start object; it is never on a visible stage, so Init runs directly.
  KE start(false);
  start.Init(plat::Value(), nullptr, "Browser", nullptr);
}
