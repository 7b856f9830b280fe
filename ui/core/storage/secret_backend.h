#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vx::storage {

// The platform secret store, behind a small interface so that tests can stand in for it. Every
// call may block (a locked keyring prompts the person to unlock it), so calls are made on worker
// threads only, never on the interface thread, possibly from more than one at once. Errors
// never carry the secret.
class SecretBackend {
public:
  struct Lookup {
    bool ok = false;                  // the store answered
    std::optional<std::string> token; // what it holds for the profile, if anything
    std::string error;                // why it did not answer
  };
  struct Outcome {
    bool ok = false;
    std::string error;
  };

  virtual ~SecretBackend() = default;
  virtual Lookup lookup(const std::string& profile) = 0;
  virtual Outcome store(const std::string& profile, const std::string& token) = 0;
  virtual Outcome remove(const std::string& profile) = 0; // ok also when nothing was stored
  // Ends every call still waiting (an unlock prompt nobody answers) with an error, and every
  // later call at once: the orderly stop must be able to join the worker threads.
  virtual void cancelPending() {}
};

// The Secret Service over D-Bus (GNOME Keyring, KWallet …) through libsecret; the token is one
// item of the default collection with the profile as its attribute.
std::shared_ptr<SecretBackend> makeLibsecretBackend();

} // namespace vx::storage
