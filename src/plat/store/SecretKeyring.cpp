// The Secret Service half of SecretStore: the record is kept in the user's keyring as Base64 text
// under the attributes (application, record).
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "plat/store/SecretStore.h"

namespace plat {

namespace {

// Lookup, store and clear all pass this one schema, so they agree on the attribute names and
// types. It is static because the calls receive a pointer to it; the entry with a null name ends
// the attribute list.
const SecretSchema* Schema() {
  static const SecretSchema schema = {"org.hoverracer.ProtectedRecord",
                                      SECRET_SCHEMA_NONE,
                                      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"record", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Owns a GError and turns it into a SecretError text.
struct ErrorBox {
  // GLib calls fill this through its address and expect it to be null beforehand, so each call
  // gets a box of its own.
  GError* error = nullptr;
  ~ErrorBox() {
    if (error) g_error_free(error);
  }
  std::string text() const { return error && error->message ? error->message : "unknown failure"; }
};

// GLib would otherwise try to launch a bus of its own when none is configured.
bool SessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A set address is taken as it is, without testing it; the socket in the runtime folder counts
  // only when the variable is unset or empty.
  if (address && address[0]) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !runtime[0]) return false;
  struct stat st {};
  std::string socket = std::string(runtime) + "/bus";
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

// Asks the bus itself whether the service's name has an owner, which does not start the service.
// Every failure on the way, a time-out included, answers false, and the constructor then stays
// with the sealed file.
bool SecretStore::probeSecretService() const {
  if (!SessionBusConfigured()) return false;
  ErrorBox err;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err.error);
  if (!bus) return false;
  ErrorBox callErr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, options_.probeTimeoutMs, nullptr, &callErr.error);
  // The session connection is shared within the process; this gives back only our reference, and
  // has to happen before the early return below.
  g_object_unref(bus);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

std::optional<Bytes> SecretStore::readKeyring() const {
  ErrorBox err;
  gchar* text = secret_password_lookup_sync(Schema(), nullptr, &err.error, "application",
                                            options_.application.c_str(), "record",
                                            options_.name.c_str(), nullptr);
  // A null text alone is ambiguous: with an error set the lookup failed, without one nothing is
  // stored. Only the second may become "no value", since read() then turns to the sealed file.
  if (err.error) throw SecretError("keyring refused to read the protected record: " + err.text());
  if (!text) return std::nullopt;
  gsize size = 0;
  guchar* raw = g_base64_decode(text, &size);
  secret_password_free(text);
  // The size is checked after decoding, so the limit applies to record bytes and not to the longer
  // Base64 text.
  if (!raw || size > MaxRecordSize) {
    g_free(raw);
    throw SecretError("the keyring's protected record is damaged");
  }
  Bytes out(raw, size);
  std::memset(raw, 0, size);
  g_free(raw);
  return out;
}

void SecretStore::writeKeyring(const Bytes& record) const {
  // The keyring call takes zero-terminated text, so a record holding a zero byte would be cut
  // short without Base64.
  gchar* text = g_base64_encode(record.data(), record.size());
  std::string label = options_.application + " " + options_.name;
  ErrorBox err;
  gboolean ok = secret_password_store_sync(
      Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text, nullptr, &err.error, "application",
      options_.application.c_str(), "record", options_.name.c_str(), nullptr);
  // The encoded record is wiped and freed before the result is looked at, so the failing path
  // releases it too.
  std::memset(text, 0, std::strlen(text));
  g_free(text);
  if (!ok) throw SecretError("keyring refused to store the protected record: " + err.text());
}

void SecretStore::eraseKeyring() const {
  ErrorBox err;
  secret_password_clear_sync(Schema(), nullptr, &err.error, "application",
                             options_.application.c_str(), "record", options_.name.c_str(),
                             nullptr);
  // The call's return value is also false when no entry matched; only a set error is a failure, so
  // erasing an absent record succeeds.
  if (err.error) throw SecretError("keyring refused to remove the protected record: " + err.text());
}

}  // namespace plat
