/*
 * Keeps one secret per profile in the desktop's secret service, using libsecret's blocking calls.
 * Lookup, store and remove all match on the schema's single `profile` attribute, pass the same
 * cancellable and turn a GError into the error text of their result. Cancelling is final for the
 * object: the cancellable is not reset, so later calls on it fail as well.
 */
#include "ui/core/storage/secret_backend.h"

#include <libsecret/secret.h>

namespace vx::storage {
namespace {

const SecretSchema* tokenSchema() {
  // A function-local static is set up once even if first calls overlap, and its address stays
  // valid for every later libsecret call.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "app.vendrix.SignInToken";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "profile";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s; // the zeroed entry after it ends the list
  }();
  return &schema;
}

// Takes ownership of the error and copies the message before freeing it. Null is allowed and gives
// the fallback text, which store() needs when it gets FALSE without an error.
std::string takeError(GError* error) {
  std::string message = error && error->message ? error->message : "secret service call failed";
  if (error) g_error_free(error);
  return message;
}

class LibsecretBackend final : public SecretBackend {
public:
  LibsecretBackend() : cancellable_(g_cancellable_new()) {}
  ~LibsecretBackend() override { g_object_unref(cancellable_); }
  LibsecretBackend(const LibsecretBackend&) = delete;
  LibsecretBackend& operator=(const LibsecretBackend&) = delete;

  void cancelPending() override { g_cancellable_cancel(cancellable_); }

  Lookup lookup(const std::string& profile) override {
    Lookup result;
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(tokenSchema(), cancellable_, &error, "profile",
                                                profile.c_str(), nullptr);
    if (error) {
      result.error = takeError(error);
      return result;
    }
    // No error and no secret means the profile has no token: `ok` is true and `token` stays empty,
    // which sets it apart from a failed lookup.
    result.ok = true;
    if (secret) {
      result.token.emplace(secret);
      secret_password_free(secret);
    }
    return result;
  }

  Outcome store(const std::string& profile, const std::string& token) override {
    Outcome result;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        tokenSchema(), SECRET_COLLECTION_DEFAULT, "Vendrix sign-in", token.c_str(), cancellable_,
        &error, "profile", profile.c_str(), nullptr);
    if (error || !stored) {
      result.error = takeError(error);
      return result;
    }
    result.ok = true;
    return result;
  }

  Outcome remove(const std::string& profile) override {
    Outcome result;
    GError* error = nullptr;
    // FALSE without an error only means there was nothing to remove.
    secret_password_clear_sync(tokenSchema(), cancellable_, &error, "profile", profile.c_str(),
                               nullptr);
    if (error) {
      result.error = takeError(error);
      return result;
    }
    result.ok = true;
    return result;
  }

private:
  GCancellable* cancellable_; // shared by every call; thread-safe
};

} // namespace

std::shared_ptr<SecretBackend> makeLibsecretBackend() {
  return std::make_shared<LibsecretBackend>();
}

} // namespace vx::storage
