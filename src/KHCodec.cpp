// The record encoding, Base64 and the scrambler live in the codec library, which the game server
// shares; the helper class offers them under the system's own names.

#include "KH.h"
#include "codec/Base64.h"
#include "codec/Scrambler.h"

bool KH::IsDecimal(double num) { return RecordCodec::IsDecimal(num); }

plat::Value KH::CopyObject(const plat::Value& data) { return RecordCodec::Copy(data); }

std::vector<uint8_t> KH::EncodeUncompressed(const plat::Value& inputdata) {
  return RecordCodec::EncodeUncompressed(inputdata);
}

plat::BytesRef KH::EncodeData(const plat::Value& inputdata, std::string_view comptype) {
  return RecordCodec::Encode(inputdata, comptype);
}

plat::Value KH::DecodeUncompressed(const uint8_t* data, size_t size) {
  return RecordCodec::DecodeUncompressed(data, size);
}

plat::Value KH::DecodeData(const plat::Bytes& encdata, std::string_view comptype) {
  return RecordCodec::Decode(encdata, comptype);
}

std::string KH::BytearrayToBase64(const plat::Bytes& str, bool urlsafe) {
  return Base64::Encode(str, urlsafe);
}

plat::BytesRef KH::Base64ToBytearray(std::string_view b64str, bool urlsafe) {
  return Base64::Decode(b64str, urlsafe);
}

plat::BytesRef KH::EnCrypt(const plat::Bytes& data, std::string_view key) {
  return Scrambler::Scramble(data, key);
}

plat::BytesRef KH::DeCrypt(const plat::Bytes& data, std::string_view key) {
  return Scrambler::Unscramble(data, key);
}
