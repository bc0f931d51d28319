// Salted slow hashes for passwords and authentication codes (PBKDF2-HMAC-SHA256 from OpenSSL).
// A stored hash names its own parameters, "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>",
// so the cost can be raised later without invalidating existing rows.
#pragma once

#include <string>
#include <string_view>

namespace orvex::sim {

inline constexpr unsigned kDefaultKdfIterations = 100000;

// Empty string when OpenSSL fails (no randomness).
std::string HashSecret(std::string_view secret, unsigned iterations = kDefaultKdfIterations);
// Constant-time comparison; false for a malformed stored value.
bool VerifySecret(std::string_view secret, const std::string& stored);

// The front's rule for new passwords: 6 to 40 printable ASCII characters with at least one
// letter and one digit.
bool PasswordAcceptable(const std::string& password);

}  // namespace orvex::sim
