// The login password, saved only in the desktop's secret store (Secret Service through
// QtKeychain), never in the settings file. Calls wait for the store on a local event loop, so
// they belong on the window thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace orvex::client {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // False (nothing stored) with the reason when there is no usable secret service.
  virtual bool Save(const std::string& account, const std::string& secret, std::string* error) = 0;
  virtual std::optional<std::string> Load(const std::string& account) = 0;
  virtual void Erase(const std::string& account) = 0;
};

// The desktop's store, entries under `service`.
std::unique_ptr<SecretStore> MakeKeychainStore(const std::string& service);

}  // namespace orvex::client
