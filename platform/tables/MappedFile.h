#pragma once
// A read-only mapping of a whole file that outlives the file being cut short by someone else:
// the pages past the new end then read as zeros, where a plain mapping would end the process with
// SIGBUS. Readers ask Holds() about the last byte they will use and report a damaged file instead
// of reading zeros as data.
#include <atomic>
#include <cstddef>
#include <cstdint>

class TMappedFile {
public:
    // Maps size bytes of the open file fd (which must stay open as long as this). Data() is
    // nullptr when it cannot be mapped (an empty file, mmap refused, or too many mappings at
    // once); the caller reads the file instead.
    TMappedFile(int fd, std::uint64_t size);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    const char* Data() const { return static_cast<const char*>(base_); }
    std::uint64_t Size() const { return size_; }

    // Whether the mapped bytes up to last are still the file's, not zeros past a new end. Mostly
    // one read a page further on: when that byte is the file's, so is every byte before it.
    bool Holds(const char* last) const {
        const auto at = reinterpret_cast<std::uintptr_t>(last);
        const std::uintptr_t ahead = at + page_;
        if (ahead < end_) {
            (void)*reinterpret_cast<const volatile char*>(ahead);
            // A fault of that read has moved the cut, on this thread, by now.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (ahead < cut_->load(std::memory_order_relaxed))
                return true;
        }
        return holdsNearTheEnd(at);
    }

private:
    // The last page of the file, or a cut found: the file's size now decides.
    bool holdsNearTheEnd(std::uintptr_t at) const;

    int fd_ = -1;
    void* base_ = nullptr;
    std::uint64_t size_ = 0;
    std::uintptr_t end_ = 0;
    std::uintptr_t page_ = 4096;
    int slot_ = -1;
    // Where the zero pages begin (the highest address when nothing was cut).
    const std::atomic<std::uintptr_t>* cut_ = nullptr;
};
