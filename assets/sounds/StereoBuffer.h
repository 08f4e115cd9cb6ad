#pragma once
// A sound being made: float stereo frames at 44100 Hz, left and right interleaved. Writes that
// fall outside are dropped, or wrap around for a buffer that is one turn of a loop, so a note
// near a loop's end rings on into its start.

#include <cstdint>
#include <string>
#include <vector>

class StereoBuffer {
 public:
  explicit StereoBuffer(int64_t frames = 0);

  int64_t frames() const { return static_cast<int64_t>(samples_.size() / 2); }
  float Left(int64_t frame) const { return samples_[static_cast<size_t>(2 * frame)]; }
  float Right(int64_t frame) const { return samples_[static_cast<size_t>(2 * frame + 1)]; }
  void Set(int64_t frame, double left, double right);
  // Adds to a frame inside the buffer; frames outside are dropped.
  void Add(int64_t frame, double left, double right);

  // Adds `other` from frame `at` on, times `gain`; what falls outside is dropped, or with
  // `wrap` goes on at the other end.
  void Mix(const StereoBuffer& other, int64_t at, double gain, bool wrap);
  void Mix(const StereoBuffer& other, int64_t at, double gainLeft, double gainRight, bool wrap);
  void Scale(double gain);
  // Gain rising smoothly from 0 over the first `frames`, falling to 0 over the last `frames`.
  void FadeIn(int64_t frames);
  void FadeOut(int64_t frames);
  // Frames [from, from + count) as a buffer of their own.
  StereoBuffer Slice(int64_t from, int64_t count) const;
  void Append(const StereoBuffer& other);

  double Peak() const;
  double Rms() const;

  // A 16-bit stereo WAV file with the plain 44-byte header.
  void WriteWav(const std::string& path) const;

 private:
  std::vector<float> samples_;
};
