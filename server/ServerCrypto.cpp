/*
 * Wraps libsodium for password hashes, random keys and codes, and lookup hashes. Init must succeed
 * before the other functions are used. Passwords get a salted hash that only VerifyPassword can
 * match, while keys and codes get a repeatable one from LookupHash that a query can compare.
 */
#include "ServerCrypto.h"

#include <sodium.h>

#include <stdexcept>

namespace gameserver {

void ServerCrypto::Init() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

std::string ServerCrypto::HashPassword(const std::string& password, HashCost cost) {
  char out[crypto_pwhash_STRBYTES];
  unsigned long long ops =
      cost == HashCost::Fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  size_t mem =
      cost == HashCost::Fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  // The resulting string holds the salt and cost limits, so VerifyPassword needs no cost argument
  // and accepts hashes of either kind.
  if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool ServerCrypto::VerifyPassword(const std::string& hash, const std::string& password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string ServerCrypto::NewSessionKey() {
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  sodium_memzero(raw, sizeof raw);
  return hex;
}

std::string ServerCrypto::NewResetCode() {
  // The alphabet has 32 characters, 5 bits each, so ten give 50 bits.
  return RandomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 10);
}

std::string ServerCrypto::RandomText(std::string_view alphabet, size_t length) {
  std::string text;
  text.reserve(length);
  // The alphabet must not be empty, as every pass indexes into it.
  for (size_t i = 0; i < length; ++i)
    text += alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))];
  return text;
}

std::string ServerCrypto::LookupHash(const std::string& text) {
  unsigned char digest[crypto_generichash_BYTES];
  // No key or salt goes in, so equal texts give equal hashes.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), nullptr, 0);
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace gameserver
