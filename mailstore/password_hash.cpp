/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 hashes of store passwords through the Windows CNG
 * functions. HashPassword draws a fresh 16-byte salt from the system generator and derives with
 * kPasswordRounds. CheckPassword derives again with the stored salt and rounds and compares
 * without stopping early. Both derive from the UTF-8 form of the password through Derive.
 */
#include "mailstore/password_hash.h"

#include <windows.h>
#include <bcrypt.h>

#include "mailstore/store_error.h"
#include "mailstore/text_convert.h"

namespace mailstore {

namespace {

constexpr size_t kSaltBytes = 16;

// Turns a failing NTSTATUS into a StoreError that names the step; success statuses pass through.
void Check(NTSTATUS status, const wchar_t* what) {
    if (!BCRYPT_SUCCESS(status))
        throw StoreError(std::wstring(what) + L" failed (status 0x" + std::to_wstring(static_cast<unsigned long>(status)) + L").");
}

// The HMAC flag is needed because PBKDF2 takes a keyed hash. The provider is closed and the UTF-8
// copy zeroed before the status is checked, so a failed derivation still leaves neither behind.
std::vector<uint8_t> Derive(const std::wstring& password, const std::vector<uint8_t>& salt, uint32_t iterations) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    Check(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG),
          L"Opening the SHA-256 provider");
    std::string secret = ToUtf8(password);
    std::vector<uint8_t> out(kPasswordHashBytes);
    NTSTATUS status = BCryptDeriveKeyPBKDF2(alg, reinterpret_cast<PUCHAR>(secret.data()), static_cast<ULONG>(secret.size()),
                                            const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()), iterations,
                                            out.data(), static_cast<ULONG>(out.size()), 0);
    SecureZeroMemory(secret.data(), secret.size());
    BCryptCloseAlgorithmProvider(alg, 0);
    Check(status, L"Deriving the password hash");
    return out;
}

}  // namespace

PasswordHash HashPassword(const std::wstring& password) {
    if (!IsWellFormedUtf16(password))
        throw StoreError(L"A password cannot hold an unpaired surrogate (half of a UTF-16 pair on its own).");
    PasswordHash h;
    h.salt.resize(kSaltBytes);
    Check(BCryptGenRandom(nullptr, h.salt.data(), static_cast<ULONG>(h.salt.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG),
          L"Making a random salt");
    h.iterations = kPasswordRounds;
    h.hash = Derive(password, h.salt, h.iterations);
    return h;
}

bool CheckPassword(const PasswordHash& stored, const std::wstring& password) {
    // A hash with no salt means the store has no password, so every password, the empty one
    // included, is accepted.
    if (!stored.IsSet()) return true;
    // HashPassword refuses such a password, so no stored hash can come from one, and no derivation
    // is needed.
    if (!IsWellFormedUtf16(password)) return false;
    std::vector<uint8_t> got = Derive(password, stored.salt, stored.iterations);
    if (got.size() != stored.hash.size()) return false;
    // OR-ing each byte difference into one byte walks the whole hash whichever byte differs first.
    uint8_t diff = 0;
    for (size_t i = 0; i < got.size(); ++i) diff |= static_cast<uint8_t>(got[i] ^ stored.hash[i]);
    return diff == 0;
}

}  // namespace mailstore
