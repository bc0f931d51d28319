/*
 * Turns a secret into a self-describing salted hash string and checks a secret against such a
 * string. HashSecret draws a random salt, and VerifySecret reads the salt, cost and hash length
 * back from the stored text and repeats the derivation, both through Derive. Hex and Unhex must
 * stay inverses, or stored values stop verifying.
 */
#include "simfront/base/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace orvex::sim {
namespace {

// Written as the first part of a stored value and required there by VerifySecret, so changing it
// makes existing hashes fail.
constexpr const char* kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Two lowercase digits per byte, high half first: 0x3f becomes "3f".
std::string Hex(const unsigned char* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Accepts lowercase digits only, as Hex writes them. An empty string succeeds with no bytes, and
// on failure `out` may hold the bytes read so far.
bool Unhex(const std::string& s, std::vector<unsigned char>* out) {
  if (s.size() % 2 != 0) return false;
  out->clear();
  for (std::size_t i = 0; i < s.size(); i += 2) {
    auto nib = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    int hi = nib(s[i]), lo = nib(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return true;
}

bool Derive(std::string_view secret, const std::vector<unsigned char>& salt, unsigned iterations,
            unsigned char* out, std::size_t n) {
  return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(),
                           static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                           static_cast<int>(n), out) == 1;
}

}  // namespace

// A fresh salt gives equal secrets different strings. The salt takes 32 hex digits and the hash
// 64.
std::string HashSecret(std::string_view secret, unsigned iterations) {
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
  unsigned char hash[kHashBytes];
  if (!Derive(secret, salt, iterations, hash, sizeof(hash))) return {};
  std::string s = std::string(kScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) +
                  "$" + Hex(hash, sizeof(hash));
  OPENSSL_cleanse(hash, sizeof(hash));
  return s;
}

bool VerifySecret(std::string_view secret, const std::string& stored) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t d = stored.find('$', start);
    // For the last part `d` is npos, and substr cuts the huge count to the end of the string.
    parts.push_back(stored.substr(start, d - start));
    if (d == std::string::npos) break;
    start = d + 1;
  }
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  char* end = nullptr;
  unsigned long iterations = std::strtoul(parts[1].c_str(), &end, 10);
  // Rejects an empty or partly numeric count, zero, and costs above 100 million, which would tie
  // up the caller.
  if (end == parts[1].c_str() || *end != '\0' || iterations == 0 || iterations > 100000000) return false;
  std::vector<unsigned char> salt, want;
  // An empty hash must be refused, because comparing zero bytes would match any secret.
  if (!Unhex(parts[2], &salt) || !Unhex(parts[3], &want) || want.empty() || want.size() > 64) return false;
  // The stored hash sets the length to derive, so values shorter or longer than kHashBytes can
  // still be checked, up to 64 bytes.
  std::vector<unsigned char> got(want.size());
  if (!Derive(secret, salt, static_cast<unsigned>(iterations), got.data(), got.size())) return false;
  bool same = CRYPTO_memcmp(got.data(), want.data(), want.size()) == 0;
  OPENSSL_cleanse(got.data(), got.size());
  return same;
}

bool PasswordAcceptable(const std::string& pw) {
  if (pw.size() < 6 || pw.size() > 40) return false;
  bool letter = false, digit = false;
  for (unsigned char c : pw) {
    // The range leaves out the space (0x20) and every byte above 0x7e, so the size counts
    // characters as well as bytes. "abc123" passes, "abc 123" does not.
    if (c < 0x21 || c > 0x7e) return false;
    letter |= std::isalpha(c) != 0;
    digit |= std::isdigit(c) != 0;
  }
  return letter && digit;
}

}  // namespace orvex::sim
