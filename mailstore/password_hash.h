// Store passwords are kept only as a salted PBKDF2-HMAC-SHA256 hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mailstore {

struct PasswordHash {
    std::vector<uint8_t> salt;  // empty: the store has no password
    std::vector<uint8_t> hash;
    uint32_t iterations = 0;

    bool IsSet() const { return !salt.empty(); }
    bool operator==(const PasswordHash&) const = default;
};

// The rounds a new hash takes, and the most that a stored hash may ask for: checking a password
// against a file asking for more would keep the caller busy for no good reason, so such a file
// counts as damaged.
inline constexpr uint32_t kPasswordRounds = 100000;
inline constexpr uint32_t kMaxPasswordRounds = 10 * kPasswordRounds;
// The length of the hash that every password gives.
inline constexpr size_t kPasswordHashBytes = 32;
inline bool PlausibleRounds(uint32_t rounds) { return rounds >= 1 && rounds <= kMaxPasswordRounds; }

// A new hash of the password with a fresh random salt. Throws StoreError for a password holding
// an unpaired surrogate, which has no UTF-8 form of its own to hash.
PasswordHash HashPassword(const std::wstring& password);

// Whether the password gives the stored hash (compared in constant time). A password holding an
// unpaired surrogate gives none.
bool CheckPassword(const PasswordHash& stored, const std::wstring& password);

}  // namespace mailstore
