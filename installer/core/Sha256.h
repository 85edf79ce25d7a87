#pragma once
// SHA-256 at the disk's pace (libcrypto, which uses the processor's SHA instructions where it
// has them): the copy hashes each block as it passes, so no installed file is read twice.
#include <cstddef>
#include <memory>
#include <string>

class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;
    void Add(const void* data, std::size_t size);
    // The digest in lower-case hex; the object is done with after it.
    std::string Hex();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
