#pragma once
// What a number input makes of its text after each user edit: a decimal input completes a point
// into a number ("." becomes "0.0", "5." becomes "5.0", ".5" becomes "0.5") and refuses a second
// point; a digit input reads its digits as a whole number held within its bounds. Pure functions
// of the text, so the zone can correct an edit before anyone sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NumberCorrection {
 public:
  struct Result {
    std::u16string text;
    int caret = 0;
  };

  // The corrected text and caret for a decimal input, or nothing when the text stands. `caret`
  // is where the caret stood after the edit.
  static std::optional<Result> Decimal(std::u16string_view text, int caret);

  // The text of a digit input read as a whole number (empty text reads as 0, text with anything
  // but digits as 0) and held within [min, max] (min wins when the bounds cross). A string of
  // any length saturates instead of overflowing.
  static std::u16string Digits(std::u16string_view text, int64_t min, int64_t max);
  static int64_t ReadDigits(std::u16string_view text);
};
