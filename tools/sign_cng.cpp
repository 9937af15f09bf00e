// The tools' signing through the platform's cryptography (CNG). crypt32
// decodes the PEM's base64; its decoder of EC private keys is not used, as
// Wine has none, so the key's few DER fields are read here.
#include "tools/sign.h"

#include "update/signature.h"
#include "win/cng.h"

#include <wincrypt.h>

#include <cstring>
#include <vector>

namespace {

struct Der {
    const unsigned char* p;
    size_t n;
};

// Takes the next element off in when its tag is tag; its contents go to body.
bool Next(Der& in, unsigned char tag, Der& body) {
    if (in.n < 2 || in.p[0] != tag) return false;
    size_t len = in.p[1], head = 2;
    if (len & 0x80) {
        const size_t bytes = len & 0x7F;
        if (bytes == 0 || bytes > 2 || in.n < 2 + bytes) return false;
        len = 0;
        for (size_t i = 0; i < bytes; ++i)
            len = len << 8 | in.p[2 + i];
        head += bytes;
    }
    if (len > in.n - head) return false;
    body = {in.p + head, len};
    in.p += head + len;
    in.n -= head + len;
    return true;
}

bool Equals(const Der& d, const unsigned char* bytes, size_t n) {
    return d.n == n && memcmp(d.p, bytes, n) == 0;
}

const unsigned char kP256Oid[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
const unsigned char kEcKeyOid[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};

struct KeyParts {
    unsigned char d[32] = {};
    unsigned char point[kPublicPointBytes] = {};
};

// RFC 5915's ECPrivateKey, with its curve (when named) P-256 and its public key.
bool ReadEcPrivateKey(Der in, KeyParts& key, std::string& error) {
    Der seq, version, priv;
    const unsigned char one = 1;
    if (!Next(in, 0x30, seq) || !Next(seq, 0x02, version) || !Equals(version, &one, 1) ||
        !Next(seq, 0x04, priv) || priv.n == 0) {
        error = "not an EC private key";
        return false;
    }
    if (priv.n > 32) {
        error = "the key is not on the curve P-256 (prime256v1)";
        return false;
    }
    memcpy(key.d + 32 - priv.n, priv.p, priv.n);
    bool hasPoint = false;
    Der field;
    if (Next(seq, 0xA0, field)) {
        Der oid;
        if (!Next(field, 0x06, oid) || !Equals(oid, kP256Oid, sizeof(kP256Oid))) {
            error = "the key is not on the curve P-256 (prime256v1)";
            return false;
        }
    }
    if (Next(seq, 0xA1, field)) {
        Der bits;
        hasPoint = Next(field, 0x03, bits) && bits.n == 1 + kPublicPointBytes && bits.p[0] == 0 &&
                   bits.p[1] == 0x04;
        if (hasPoint) memcpy(key.point, bits.p + 1, kPublicPointBytes);
    }
    if (!hasPoint) error = "the key file holds no uncompressed public key";
    return hasPoint;
}

// RFC 5208's PrivateKeyInfo around an ECPrivateKey on P-256.
bool ReadPkcs8(Der in, KeyParts& key, std::string& error) {
    Der seq, version, algorithm, type, curve, inner;
    if (!Next(in, 0x30, seq) || !Next(seq, 0x02, version) || !Next(seq, 0x30, algorithm) ||
        !Next(algorithm, 0x06, type) || !Equals(type, kEcKeyOid, sizeof(kEcKeyOid)) ||
        !Next(algorithm, 0x06, curve) || !Equals(curve, kP256Oid, sizeof(kP256Oid)) ||
        !Next(seq, 0x04, inner)) {
        error = "not an EC private key on the curve P-256 (prime256v1)";
        return false;
    }
    return ReadEcPrivateKey(inner, key, error);
}

bool ReadKeyFile(const std::string& pem, KeyParts& key, std::string& error) {
    const bool pkcs8 = pem.find("-----BEGIN PRIVATE KEY-----") != std::string::npos;
    if (!pkcs8 && pem.find("-----BEGIN EC PRIVATE KEY-----") == std::string::npos) {
        error = "not a PEM file of an EC private key (\"BEGIN EC PRIVATE KEY\")";
        return false;
    }
    DWORD length = 0;
    const DWORD pemLength = static_cast<DWORD>(pem.size());
    if (!CryptStringToBinaryA(pem.c_str(), pemLength, CRYPT_STRING_BASE64HEADER, nullptr, &length,
                              nullptr, nullptr) ||
        length == 0) {
        error = "the PEM text cannot be decoded";
        return false;
    }
    std::vector<unsigned char> der(length);
    if (!CryptStringToBinaryA(pem.c_str(), pemLength, CRYPT_STRING_BASE64HEADER, der.data(),
                              &length, nullptr, nullptr)) {
        error = "the PEM text cannot be decoded";
        return false;
    }
    const Der all = {der.data(), length};
    bool read = pkcs8 ? ReadPkcs8(all, key, error) : ReadEcPrivateKey(all, key, error);
    SecureZeroMemory(der.data(), der.size());
    return read;
}

} // namespace

bool PublicKeyHexOfKeyFile(const std::string& keyPem, std::string& hex, std::string& error) {
    KeyParts key;
    if (!ReadKeyFile(keyPem, key, error)) return false;
    char text[2 * kPublicPointBytes + 1];
    PublicKeyToHex(key.point, text);
    hex = text;
    SecureZeroMemory(key.d, sizeof(key.d));
    return true;
}

bool SignWithKeyFile(const std::string& keyPem, const std::string& data, std::string& signature,
                     std::string& error) {
    KeyParts key;
    if (!ReadKeyFile(keyPem, key, error)) return false;
    // The private blob: its header, X, Y, then the private scalar.
    unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + 96] = {};
    BCRYPT_ECCKEY_BLOB header = {BCRYPT_ECDSA_PRIVATE_P256_MAGIC, 32};
    memcpy(blob, &header, sizeof(header));
    memcpy(blob + sizeof(header), key.point + 1, 64);
    memcpy(blob + sizeof(header) + 64, key.d, 32);
    SecureZeroMemory(key.d, sizeof(key.d));

    BCRYPT_ALG_HANDLE raw = nullptr;
    BCRYPT_KEY_HANDLE rawKey = nullptr;
    unsigned char digest[32];
    if (!Sha256(data.data(), data.size(), digest) ||
        BCryptOpenAlgorithmProvider(&raw, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) {
        SecureZeroMemory(blob, sizeof(blob));
        error = "the platform's ECDSA P-256 is not available";
        return false;
    }
    win::UniqueCngAlgorithm algorithm(raw);
    const NTSTATUS imported = BCryptImportKeyPair(algorithm.Get(), nullptr, BCRYPT_ECCPRIVATE_BLOB,
                                                  &rawKey, blob, sizeof(blob), 0);
    SecureZeroMemory(blob, sizeof(blob));
    if (imported != 0) {
        error = "the key is not a valid P-256 key";
        return false;
    }
    win::UniqueCngKey cngKey(rawKey);
    unsigned char out[kSignatureBytes];
    ULONG written = 0;
    if (BCryptSignHash(cngKey.Get(), nullptr, digest, sizeof(digest), out, sizeof(out), &written,
                       0) != 0 ||
        written != sizeof(out)) {
        error = "signing failed";
        return false;
    }
    signature.assign(reinterpret_cast<const char*>(out), sizeof(out));
    return true;
}

bool IsPublicKeyHex(const std::string& hex) {
    unsigned char point[kPublicPointBytes];
    return ParsePublicKeyHex(hex.c_str(), point);
}

bool VerifyWithPublicKey(const std::string& publicKeyHex, const std::string& data,
                         const std::string& signature) {
    return VerifySignature(publicKeyHex.c_str(), data.data(), data.size(), signature.data(),
                           signature.size());
}
