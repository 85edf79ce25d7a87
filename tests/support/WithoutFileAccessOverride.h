#pragma once
// While alive, the calling thread works without the capabilities that let root ignore file
// modes (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so a test of an unreadable or closed folder
// holds when the suite runs as root too. A normal user has neither; then this does nothing.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TWithoutFileAccessOverride {
public:
    TWithoutFileAccessOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        constexpr unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        lowered[0].effective &= ~mask;
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~TWithoutFileAccessOverride() {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    TWithoutFileAccessOverride(const TWithoutFileAccessOverride&) = delete;
    TWithoutFileAccessOverride& operator=(const TWithoutFileAccessOverride&) = delete;

    // False when the capabilities could not be read or changed (the modes may not hold then).
    bool Active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};
