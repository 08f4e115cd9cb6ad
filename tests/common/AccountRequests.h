#pragma once
// The request a new player's game sends to create an account, for tests that make accounts
// straight at the server (as another device would) before the part under test runs.

#include <string>

#include "plat/Value.h"
#include "sys/UD.h"

inline plat::Value CreateAccountRequest(const std::string& email, const std::string& name,
                                        const std::string& password) {
  plat::Value r = plat::Value::NewRecord();
  r.set("command", "Account.CreateAccount");
  r.set("email", email);
  r.set("screenname", name);
  r.set("password", UD::EncryptPassword(password));
  return r;
}
