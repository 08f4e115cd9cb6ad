#pragma once
// The synthesiser patches both pieces of music draw on.

#include "SynthVoice.h"

class Patches {
 public:
  static SynthPatch RollingBass();
  static SynthPatch RoundBass();
  static SynthPatch WidePad();
  static SynthPatch WarmPad();
  static SynthPatch Pluck();
  static SynthPatch SawLead();
  static SynthPatch SoftLead();
};
