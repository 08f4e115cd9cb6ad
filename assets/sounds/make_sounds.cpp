// Writes the game's sounds as 16-bit stereo WAV files at 44100 Hz, synthesised from nothing but
// this program's own code (fixed seeds: every run writes the same bytes):
//   make_sounds OUTPUT_FOLDER [NAME...]
// Without names it writes all nine; each becomes OUTPUT_FOLDER/NAME.wav.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "SoundSet.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [NAME...]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<const SoundRecipe*> chosen;
  for (int i = 2; i < argc; ++i) {
    const SoundRecipe* r = SoundSet::Find(argv[i]);
    if (!r) {
      std::fprintf(stderr, "%s: no sound is called \"%s\"\n", argv[0], argv[i]);
      return 2;
    }
    chosen.push_back(r);
  }
  if (chosen.empty())
    for (const SoundRecipe& r : SoundSet::All()) chosen.push_back(&r);
  try {
    for (const SoundRecipe* r : chosen) r->render().WriteWav(folder + "/" + r->name + ".wav");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
