#pragma once
// The server's secrets: slow salted hashes of derived passwords, session keys and reset codes from
// the system's CSPRNG, and fast hashes under which keys and codes are looked up, so the database
// never holds a usable key or code.

#include <cstddef>
#include <string>
#include <string_view>

namespace gameserver {

class ServerCrypto {
 public:
  // Interactive limits for real use; the fast limits keep tests quick and are never the default.
  enum class HashCost { Interactive, Fast };

  // Throws std::runtime_error when libsodium cannot start.
  static void Init();
  static std::string HashPassword(const std::string& password, HashCost cost);
  static bool VerifyPassword(const std::string& hash, const std::string& password);
  // 32 random bytes as 64 lower-case hex digits.
  static std::string NewSessionKey();
  // Ten letters and digits (about 50 bits), without look-alikes such as 0/O and 1/I, since a
  // person types it from a mail; the client's reset form accepts letters and digits only.
  static std::string NewResetCode();
  // `length` characters drawn uniformly from `alphabet` (a CSPRNG): the validation key of a
  // started race, for one.
  static std::string RandomText(std::string_view alphabet, size_t length);
  // BLAKE2b-256 of the text, in hex: the form a key or code is stored and looked up in.
  static std::string LookupHash(const std::string& text);
};

}  // namespace gameserver
