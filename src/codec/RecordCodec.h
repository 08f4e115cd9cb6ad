#pragma once
// The record encoding shared by the game and the game server: a header, a structure stream of tags
// and decimal lengths and a content stream of raw bytes, compressed as one zlib or legacy .lzma
// stream. Everything here depends only on the platform core, zlib and liblzma.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Bytes.h"
#include "plat/Value.h"

class RecordCodec {
 public:
  // Thrown for anything that is not a complete, well-formed encoding.
  class DecodeError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Decoding refuses anything that would inflate beyond the caller's limit (by default this many
  // bytes), and values nested deeper than kMaxDepth lists and records; encoding and copying refuse
  // the same depth, which also stops a list that contains itself.
  static constexpr size_t kMaxDecodedSize = size_t{64} << 20;
  static constexpr int kMaxDepth = 256;

  // comptype "zlib" or "lzma". Encoding throws std::invalid_argument for another compression name
  // or a value nested too deeply. Decoding reads the whole block whatever its position and leaves
  // it unchanged; an unknown tag in the structure decodes as an absent value.
  static plat::BytesRef Encode(const plat::Value& value, std::string_view comptype = "zlib");
  static plat::Value Decode(const plat::Bytes& data, std::string_view comptype = "zlib",
                            size_t maxDecodedSize = kMaxDecodedSize);
  // The form before compression.
  static std::vector<uint8_t> EncodeUncompressed(const plat::Value& value);
  static plat::Value DecodeUncompressed(const uint8_t* data, size_t size);

  // A plain byte block in one of the two compressions, without the record encoding (the run
  // recording travels so). Decompression throws DecodeError like Decode, also past the limit.
  static std::vector<uint8_t> CompressBytes(const plat::Bytes& data, std::string_view comptype);
  static std::vector<uint8_t> DecompressBytes(const plat::Bytes& data, std::string_view comptype,
                                              size_t maxDecodedSize = kMaxDecodedSize);

  // A deep copy: byte blocks, lists and records are new; throws std::invalid_argument past kMaxDepth.
  static plat::Value Copy(const plat::Value& value);
  // Whether a number is written as a decimal (tag '0') rather than a whole number.
  static bool IsDecimal(double num);

 private:
  static std::vector<uint8_t> Compress(std::string_view comptype, const std::string& header,
                                       const std::string& structure,
                                       const std::vector<uint8_t>& content);
  // Returns the size of the uncompressed form left in `out`.
  static size_t Decompress(std::string_view comptype, const plat::Bytes& data, size_t maxSize,
                           std::unique_ptr<uint8_t[]>& out);
};
