/*
 * Streams data through one libcrypto digest context, opened by the constructor, fed by each Add in
 * call order and finished by Hex.
 */
#include "Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

struct TSha256::TState {
    EVP_MD_CTX* Context = nullptr;
};

TSha256::TSha256() : state_(std::make_unique<TState>()) {
    state_->Context = EVP_MD_CTX_new();
    if (!state_->Context || EVP_DigestInit_ex(state_->Context, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // EVP_MD_CTX_free accepts null.
        EVP_MD_CTX_free(state_->Context);
        throw std::runtime_error("SHA-256 not available");
    }
}

TSha256::~TSha256() {
    EVP_MD_CTX_free(state_->Context);
}

void TSha256::Add(const void* data, std::size_t size) {
    EVP_DigestUpdate(state_->Context, data, size);
}

std::string TSha256::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->Context, digest, &length);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3a becomes "3", then "a".
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 15]);
    }
    return hex;
}
