/*
 * Encrypts texts with AES-256-GCM under a per-user 32-byte key kept in a file, and decrypts them
 * again. ProtectText reads the key or creates it, draws a random 12-byte nonce, and stores the
 * marker followed by base64 of nonce, ciphertext and 16-byte tag. UnprotectText returns unmarked
 * text unchanged; for marked text it only reads an existing key and never creates one. RunGcm
 * serves both directions and binds the marker as additional data, so the tag covers it.
 */
#include "UProtectedText.h"

#include <QByteArray>
#include <QDir>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::string_view Marker = "PROT1:";
constexpr size_t KeySize = 32;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;

// The key, wiped when it goes out of scope.
struct TKey
{
    std::array<unsigned char, KeySize> Bytes {};
    // Wipes the key bytes on every exit path, including exceptions.
    ~TKey() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

std::string KeyDir()
{
    const char* Xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored in favour of HOME.
    if (Xdg && *Xdg == '/')
        return std::string(Xdg) + "/tarnvale";
    const char* Home = std::getenv("HOME");
    return std::string(Home ? Home : "") + "/.local/share/tarnvale";
}

bool ReadKey(TKey& Key)
{
    const int Fd = ::open(ProtectKeyFileName().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return false;
    struct stat St
    {
    };
    // The key is accepted only when the file is owned by the calling user, grants no group or
    // other permissions, is exactly 32 bytes long and reads whole. O_NOFOLLOW refuses a symbolic
    // link as the last path part.
    const bool Ok = ::fstat(Fd, &St) == 0 && St.st_uid == ::getuid() && (St.st_mode & 077) == 0
        && St.st_size == static_cast<off_t>(KeySize)
        && ::read(Fd, Key.Bytes.data(), KeySize) == static_cast<ssize_t>(KeySize);
    ::close(Fd);
    return Ok;
}

void MakeKey(TKey& Key)
{
    if (!QDir().mkpath(QString::fromStdString(KeyDir())))
        throw EProtectError("cannot create the key folder " + KeyDir());
    ::chmod(KeyDir().c_str(), 0700);
    if (RAND_bytes(Key.Bytes.data(), static_cast<int>(KeySize)) != 1)
        throw EProtectError("no random bytes for the key");
    const std::string Name = ProtectKeyFileName();
    // O_EXCL makes creation fail if the file already exists, so two processes cannot both write a
    // key.
    const int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (Fd < 0) {
        // Another process made it first.
        if (ReadKey(Key))
            return;
        throw EProtectError("cannot create the key file " + Name);
    }
    const bool Ok = ::write(Fd, Key.Bytes.data(), KeySize) == static_cast<ssize_t>(KeySize);
    ::close(Fd);
    if (!Ok) {
        ::unlink(Name.c_str());
        throw EProtectError("cannot write the key file " + Name);
    }
}

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Encrypts or decrypts In with AES-256-GCM; the marker is bound as additional data.
bool RunGcm(bool Encrypt, const TKey& Key, const unsigned char* Nonce, std::string_view In, std::string& Out,
            unsigned char* Tag)
{
    TCipherCtx Ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int Len = 0;
    Out.assign(In.size(), '\0');
    auto* OutBytes = reinterpret_cast<unsigned char*>(Out.data());
    const auto* InBytes = reinterpret_cast<const unsigned char*>(In.data());
    // The cipher is set up first, then the 12-byte IV length, then key and nonce. The marker is
    // then fed in as additional data (null output) before the text.
    if (!Ctx || EVP_CipherInit_ex(Ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, Encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_ctrl(Ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_CipherInit_ex(Ctx.get(), nullptr, nullptr, Key.Bytes.data(), Nonce, Encrypt ? 1 : 0) != 1
        || EVP_CipherUpdate(Ctx.get(), nullptr, &Len, reinterpret_cast<const unsigned char*>(Marker.data()),
                            static_cast<int>(Marker.size()))
            != 1
        || EVP_CipherUpdate(Ctx.get(), OutBytes, &Len, InBytes, static_cast<int>(In.size())) != 1)
        return false;
    // When decrypting, the expected tag must be set before the final step, which then fails on any
    // mismatch of tag, marker or ciphertext.
    if (!Encrypt && EVP_CIPHER_CTX_ctrl(Ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, Tag) != 1)
        return false;
    if (EVP_CipherFinal_ex(Ctx.get(), OutBytes + Len, &Len) != 1)
        return false;
    // When encrypting, the tag can be read out only after the final step.
    return !Encrypt || EVP_CIPHER_CTX_ctrl(Ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, Tag) == 1;
}

} // namespace

std::string ProtectKeyFileName()
{
    return KeyDir() + "/user.key";
}

bool IsProtectedText(std::string_view Stored)
{
    return Stored.starts_with(Marker);
}

std::string ProtectText(std::string_view Plain)
{
    // Empty text stays empty and carries no marker, so UnprotectText returns it as plain text.
    if (Plain.empty())
        return std::string();
    TKey Key;
    if (!ReadKey(Key))
        MakeKey(Key);
    unsigned char Nonce[NonceSize];
    unsigned char Tag[TagSize];
    std::string Cipher;
    if (RAND_bytes(Nonce, NonceSize) != 1 || !RunGcm(true, Key, Nonce, Plain, Cipher, Tag))
        throw EProtectError("the secret could not be encrypted");
    QByteArray Blob(reinterpret_cast<const char*>(Nonce), NonceSize);
    Blob.append(Cipher.data(), static_cast<qsizetype>(Cipher.size()));
    Blob.append(reinterpret_cast<const char*>(Tag), TagSize);
    // The blob is a 12-byte nonce, a ciphertext as long as the text, and a 16-byte tag; "abc"
    // gives 31 bytes before base64.
    return std::string(Marker) + Blob.toBase64().toStdString();
}

bool UnprotectText(std::string_view Stored, std::string& Plain)
{
    Plain.clear();
    if (!IsProtectedText(Stored)) {
        Plain = Stored;
        return true;
    }
    Stored.remove_prefix(Marker.size());
    // Any invalid base64 character makes decoding fail instead of being skipped.
    const auto Decoded = QByteArray::fromBase64Encoding(
        QByteArray(Stored.data(), static_cast<qsizetype>(Stored.size())), QByteArray::AbortOnBase64DecodingErrors);
    TKey Key;
    // Fewer than 28 bytes cannot hold nonce and tag. A missing or unacceptable key also fails,
    // since decryption never creates a key.
    if (!Decoded || Decoded.decoded.size() < static_cast<qsizetype>(NonceSize + TagSize) || !ReadKey(Key))
        return false;
    const QByteArray& Blob = Decoded.decoded;
    auto* Bytes = reinterpret_cast<const unsigned char*>(Blob.constData());
    unsigned char Tag[TagSize];
    std::copy(Bytes + Blob.size() - TagSize, Bytes + Blob.size(), Tag);
    const std::string_view Cipher(Blob.constData() + NonceSize, Blob.size() - NonceSize - TagSize);
    if (!RunGcm(false, Key, Bytes, Cipher, Plain, Tag)) {
        // The output is wiped before it is cleared, because GCM writes plaintext before the tag is
        // checked.
        OPENSSL_cleanse(Plain.data(), Plain.size());
        Plain.clear();
        return false;
    }
    return true;
}
