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

// A new hash of the password with a fresh random salt.
PasswordHash HashPassword(const std::wstring& password);

// Whether the password gives the stored hash (compared in constant time).
bool CheckPassword(const PasswordHash& stored, const std::wstring& password);

}  // namespace mailstore
