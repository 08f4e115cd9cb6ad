#pragma once
// The one error a bad track gives: the server's track data is outside input, and a track that
// cannot be generated is refused as a whole before anything of it is built or drawn. The message
// says what is wrong with it.

#include <stdexcept>
#include <string>

class TrackDataError : public std::runtime_error {
 public:
  explicit TrackDataError(const std::string& what) : std::runtime_error("track data: " + what) {}
};
