#pragma once
// Encoding and writing of the generated pictures. JPEG uses fixed settings (quality, the exact
// integer DCT, optimised Huffman tables) so that the same pixels always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "plat/Pixels.h"

namespace pictures {

constexpr int kJpegQuality = 90;

// An opaque baseline JPEG of the bitmap's colours (alpha is ignored); throws std::runtime_error.
std::vector<uint8_t> EncodeJpeg(const plat::Pixels& p, int quality = kJpegQuality);

// Writes the bytes to `path` through a temporary file in the same folder, so that a file of the
// final name is always complete; throws std::runtime_error naming the path.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace pictures
