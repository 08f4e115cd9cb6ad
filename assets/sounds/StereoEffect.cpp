/*
 * Feeds a dry buffer frame by frame through the subclass's Process, whose memory is cleared once
 * per call.
 */
#include "StereoEffect.h"

#include <algorithm>

#include "Dsp.h"

StereoBuffer StereoEffect::Apply(const StereoBuffer& dry) {
  StereoBuffer wet(dry.frames());
  Clear();
  Run(dry, 0, &wet);
  return wet;
}

StereoBuffer StereoEffect::ApplyLooped(const StereoBuffer& dry, double tailSeconds) {
  StereoBuffer wet(dry.frames());
  Clear();
  // With no wet buffer this pass only fills the effect's memory, so no Clear may come between the
  // two runs.
  Run(dry, std::max<int64_t>(dry.frames() - Dsp::Frames(tailSeconds), 0), nullptr);
  Run(dry, 0, &wet);
  return wet;
}

void StereoEffect::Run(const StereoBuffer& dry, int64_t from, StereoBuffer* wet) {
  for (int64_t i = from; i < dry.frames(); ++i) {
    double l = 0.0, r = 0.0;
    Process(dry.Left(i), dry.Right(i), l, r);
    if (wet) wet->Set(i, l, r);
  }
}
