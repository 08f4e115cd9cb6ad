#include "sys/UD.h"

#include <algorithm>
#include <cmath>

#include "KE.h"
#include "plat/Ecma.h"
#include "plat/Log.h"
#include "plat/loop/Loop.h"
#include "sys/IM.h"
#include "sys/SC.h"

namespace {

double NowMs() { return KE::LOOP ? std::floor(KE::LOOP->now()) : 0; }

}  // namespace

UD::UD() = default;

void UD::CheckAutoLogin() {
  if (!KE::ITM) return;
  plat::Value stored = KE::ITM->GetLocalData("logindata");
  std::string email = stored.get("Email").textOr("");
  std::string password = stored.get("Password").textOr("");
  if (!email.empty() && !password.empty()) Login(email, password);
}

void UD::Login(const std::string& email, const std::string& password) {
  LoginStatus = "LoggingIn";
  Target.dispatch(LoginStatusEvent);
  LoginData = plat::Value::NewRecord();
  LoginData.set("Email", email);
  LoginData.set("Password", password);
  plat::Log::Instance().keepSecret(password);
  plat::Value request = plat::Value::NewRecord();
  request.set("command", LoginCommand);
  request.set("email", email);
  request.set("password", password);
  if (!KE::SVC) {
    OnLoginFailed();
    return;
  }
  KE::SVC->Request(
      nullptr, BusyText, [this](const plat::Value& data, const plat::Value&) { OnLoginReply(data); },
      [this](const std::string&, const plat::Value&) { OnLoginFailed(); }, false, request);
}

plat::Value UD::TextOrNone(const plat::Value& v) {
  if (v.isText()) return v;
  if (v.isNumber()) return plat::Value(plat::Ecma::NumberToString(v.number()));
  return plat::Value();
}

void UD::OnLoginReply(const plat::Value& data) {
  // Anything but a session record is a refusal, so a malformed reply never looks like a login.
  plat::Value key = data.get("sessionkey");
  if (!data.isRecord() || !key.isText() || key.text().empty() || key.text() == "0") {
    OnLoginFailed();
    return;
  }
  SetNewSessionKey(key.text());
  Email = TextOrNone(data.get("email"));
  ScreenName = TextOrNone(data.get("screenname"));
  AccountId = TextOrNone(data.get("accountid"));
  LoginStatus = "LoggedIn";
  Target.dispatch(LoginStatusEvent);
  Target.dispatch(LoginEvent);
}

void UD::OnLoginFailed() {
  LoginStatus = "NotLogged";
  Target.dispatch(LoginStatusEvent);
  Target.dispatch(LoginFailEvent);
}

bool UD::NeedsSessionReload() {
  double minutes = std::trunc((NowMs() - LoginTime) / 1000.0 / 60.0);
  if (minutes > 60 && SessionKey != "0") {
    SessionKey = "0";
    return true;
  }
  return false;
}

void UD::SetNewSessionKey(const std::string& sessionkey) {
  LoginTime = NowMs();
  SessionKey = sessionkey;
  if (sessionkey != "0") plat::Log::Instance().keepSecret(sessionkey);
}

void UD::Logout() {
  LoginData = plat::Value();
  ScreenName = plat::Value();
  AccountId = plat::Value();
  Email = plat::Value();
  SessionKey = "0";
  LoginStatus = "NotLogged";
  Target.dispatch(LogoutEvent);
  Target.dispatch(LoginStatusEvent);
}

// The transform the server expects in place of every password: a product over the reversed
// UTF-16 code units, each scaled by the character codes of its decimal digits in 32-bit integer
// arithmetic, kept below 2e9 by dividing instead of multiplying; the number's text without ".".
std::string UD::EncryptPassword(const std::string& password) {
  std::u16string units = plat::Ecma::Utf8ToUtf16(password);
  std::reverse(units.begin(), units.end());
  double a = 1;
  for (size_t i = 0; i < units.size(); ++i) {
    int32_t k = plat::Ecma::ToInt32(static_cast<double>(i + 1));
    for (char digit : std::to_string(static_cast<unsigned>(units[i]))) {
      // The exact product modulo 2^32, read as a signed 32-bit number.
      k = static_cast<int32_t>(static_cast<uint32_t>(k) * static_cast<uint32_t>(digit));
    }
    double product = a * static_cast<double>(k);
    a = product > 2000000000.0 ? a / k : product;
  }
  std::string text = plat::Ecma::NumberToString(a);
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return text;
}

std::string UD::ChangeScreenName(const std::string& name) {
  ScreenName = name;
  return name;
}

std::string UD::ChangeUserId(const std::string& id) {
  UserId = id;
  return id;
}

std::string UD::ChangeEmail(const std::string& email) {
  Email = email;
  return email;
}

void UD::DispatchGlobalEvent(const std::string& type, plat::Value data) {
  GlobalEventType = type;
  GlobalEventData.set(type, std::move(data));
  Target.dispatch(GlobalEvent);
}

plat::Value UD::GetGlobalEventData(const std::string& type) const {
  return GlobalEventData.get(type);
}

void UD::SetGlobalCacheData(const std::string& id, plat::Value data) {
  GlobalCache.set(id, std::move(data));
}

plat::Value UD::GetGlobalCacheData(const std::string& id) const { return GlobalCache.get(id); }

void UD::AddToCopiedData(const std::string& type, plat::Value data) {
  CopyCache.set(type, std::move(data));
}

plat::Value UD::GetCopiedData(const std::string& type) const { return CopyCache.get(type); }
