#include "app/GameProgram.h"

#include "IH.h"
#include "cmp/sub/FrameBackdrop.h"
#include "game/ShipManager.h"
#include "plat/audio/Mixer.h"
#include "plat/display/Stage.h"
#include "sys/IM.h"

GameProgram::GameProgram(plat::Loop& loop, plat::Stage& stage, const KE::Settings& settings) {
  // The race's worker creates its simulation by name.
  ShipManager::Register();
  KE::CreateGameProgram(loop, std::make_shared<IH>());
  try {
    // A headless run has nobody to hear it: the null device mixes all the same, without
    // touching the machine's sound. A windowed one falls back on it when no output opens.
    KE::AUDIO = std::make_shared<plat::Mixer>(
        loop, stage.headless() ? plat::Mixer::Output::Null : plat::Mixer::Output::Device);
    // IM sits below the kit, so the program hands it the kit's backdrop.
    KE::ITM->SetTopCntSup(std::make_shared<FrameBackdrop>());
    start_ = std::make_unique<KE>(true, settings);
    stage.root()->addChild(start_->node());
  } catch (...) {
    release();
    throw;
  }
}

GameProgram::~GameProgram() { release(); }

void GameProgram::release() {
  start_.reset();
  KE::ReleaseProgram();
}
