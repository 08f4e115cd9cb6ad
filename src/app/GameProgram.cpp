#include "app/GameProgram.h"

#include "plat/display/Stage.h"

GameProgram::GameProgram(plat::Loop& loop, plat::Stage& stage, const KE::Settings& settings) {
  KE::CreateGameProgram(loop);
  try {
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
