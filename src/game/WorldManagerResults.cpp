// The end of a race: the results of a completed one, the box of a failed one.
#include "KE.h"
#include "KH.h"
#include "cmp/scr/Interface.h"
#include "game/GhostRecord.h"
#include "game/WorldManager.h"
#include "plat/Bytes.h"
#include "plat/loop/SharedBytes.h"

// The server checks the run against {rt, rl}, enciphered with the key it issued for this start.
void WorldManager::DoRaceComplete() {
  plat::BytesRef recording = plat::Bytes::Make(SharedRecording->copy());
  plat::Value validation = plat::Value::NewRecord();
  validation.set("rt", Ship.RaceTime);
  validation.set("rl", static_cast<double>(recording->size()));
  plat::BytesRef vdatenc = KH::EnCrypt(*KH::EncodeData(validation), ValidationKey);

  IntCtx->DisplayMessage(RaceCompleteText);

  plat::Value results = plat::Value::NewRecord();
  results.set("GhostsData", GhostRecord::ToList(GhostsData));
  results.set("raceid", RaceId);
  results.set("racetime", Ship.RaceTime);
  results.set("bestlap", Ship.BestLapTime);
  results.set("recdata", recording);
  results.set("valkey", ValidationKey);
  results.set("vdatenc", vdatenc);
  RaceResults = results;

  ShutdownTimer = KE::LOOP->setTimeout(kShutdownDelayMs, [this] {
    ShutdownTimer = 0;
    Shutdown();
  });
}

void WorldManager::DisplayRaceFailed() {
  IntCtx->DisplayAcknowledge(Guarded(&WorldManager::OnRaceFailedConfirm), RaceFailedText);
}

void WorldManager::OnRaceFailedConfirm() { Shutdown(); }
