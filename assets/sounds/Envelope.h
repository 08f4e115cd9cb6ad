#pragma once
// Attack, decay, sustain and release as a function of time: the gain of a note at t seconds
// after it started, when it is held for `held` seconds. The attack is never shorter than a
// millisecond and the release ends at exactly 0, so no note starts or stops with a click.

struct Envelope {
  double attack = 0.005;
  double decay = 0.1;  // time constant of the fall from 1 to the sustain level
  double sustain = 1.0;
  double release = 0.05;

  double At(double t, double held) const;
  // The whole sound of a note held for `held` seconds.
  double Length(double held) const { return held + release; }
};
