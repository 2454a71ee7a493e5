#pragma once
// Secrets kept at rest for the current user (the proxy password, the updater's FTP password): AES-256-GCM
// under a random key in a file only the user can read ($XDG_DATA_HOME/tarnvale/user.key), printed as
// "PROT1:" followed by Base64 of nonce, cipher text and tag.

#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a secret cannot be protected (no key file can be made); the secret is then not stored.
class EProtectError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The protected, printable form; an empty secret stays empty. Makes the key file on first use.
std::string ProtectText(std::string_view Plain);
// A value without the marker is a clear value of an older file: Plain = Stored, true. A protected value
// that does not decrypt (tampered, another user's key): Plain empty, false.
bool UnprotectText(std::string_view Stored, std::string& Plain);
bool IsProtectedText(std::string_view Stored);
std::string ProtectKeyFileName();
