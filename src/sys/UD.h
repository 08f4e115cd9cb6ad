#pragma once
// The user session: who is logged in, the session key every request carries and when it was
// set, the login status and its events, and the password derivation that the server expects.
// Also application-wide copy slots, a cache and a typed global event. One per program, reached
// as KE's UDH. Main thread only.
//
// Events (made once, dispatched again on every occasion) on Events(): "OnLoginStatus",
// "OnLogin", "OnLoginFail", "OnLogout", "OnGlobalEvent".

#include <string>

#include "plat/display/Event.h"
#include "plat/display/EventTarget.h"
#include "plat/Value.h"

class UD {
 public:
  UD();
  UD(const UD&) = delete;
  UD& operator=(const UD&) = delete;

  void CheckAutoLogin();
  const std::string& GetLoginStatus() const { return LoginStatus; }
  // {Email, Password} of the last Login call, or absent.
  const plat::Value& GetLoginData() const { return LoginData; }
  // `password` is already derived (EncryptPassword).
  void Login(const std::string& email, const std::string& password);
  bool NeedsSessionReload();
  void SetNewSessionKey(const std::string& sessionkey);
  void Logout();
  static std::string EncryptPassword(const std::string& password);
  bool IsUser() const { return !UserId.isNone(); }
  const std::string& GetSessionKey() const { return SessionKey; }
  const plat::Value& GetScreenName() const { return ScreenName; }
  const plat::Value& GetUserId() const { return UserId; }
  const plat::Value& GetAccountId() const { return AccountId; }
  // Nothing in this system sets a picture: both answer absent.
  const plat::Value& GetAvatar() const { return Avatar; }
  const plat::Value& GetAvatarIcon() const { return AvatarIcon; }
  const plat::Value& GetEmail() const { return Email; }
  std::string ChangeScreenName(const std::string& name);
  std::string ChangeUserId(const std::string& id);
  std::string ChangeEmail(const std::string& email);
  void DispatchGlobalEvent(const std::string& type, plat::Value data = plat::Value::Null_());
  const plat::Value& GetGlobalEventType() const { return GlobalEventType; }
  plat::Value GetGlobalEventData(const std::string& type) const;
  void SetGlobalCacheData(const std::string& id, plat::Value data);
  plat::Value GetGlobalCacheData(const std::string& id) const;
  void AddToCopiedData(const std::string& type, plat::Value data);
  plat::Value GetCopiedData(const std::string& type) const;

  plat::EventTarget& Events() { return Target; }
  // Whole milliseconds of the program's clock when the key was set.
  double GetLoginTime() const { return LoginTime; }

  static constexpr const char* LoginCommand = "Account.Login";
  static constexpr const char* BusyText = "Login In...";

 private:
  void OnLoginReply(const plat::Value& data);
  void OnLoginFailed();
  static plat::Value TextOrNone(const plat::Value& v);

  std::string SessionKey = "0";
  double LoginTime = 0;
  std::string LoginStatus = "NotLogged";
  plat::Value LoginData;
  plat::Value Email, ScreenName, AccountId, UserId, Avatar, AvatarIcon;
  plat::Value GlobalEventType;
  plat::Value GlobalEventData = plat::Value::NewRecord();
  plat::Value GlobalCache = plat::Value::NewRecord();
  plat::Value CopyCache = plat::Value::NewRecord();

  plat::EventTarget Target;
  plat::Event LoginStatusEvent{"OnLoginStatus"};
  plat::Event LoginEvent{"OnLogin"};
  plat::Event LoginFailEvent{"OnLoginFail"};
  plat::Event LogoutEvent{"OnLogout"};
  plat::Event GlobalEvent{"OnGlobalEvent"};
};
