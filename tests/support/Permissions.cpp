/*
 * Drops the three overriding capabilities from the calling thread's effective set and puts them
 * back at the end. The constructor saves the old effective words, and the destructor acts only if
 * restore_ says that something was really dropped.
 */
#include "Permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace arsenal::test {

namespace {

// The capabilities by which the superuser reads, writes and searches past the permission bits.
constexpr unsigned kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

bool GetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

PermissionsApply::PermissionsApply() {
    __user_cap_data_struct data[2] = {};
    if (!GetCaps(data)) {
        return;
    }
    effective_[0] = data[0].effective;
    effective_[1] = data[1].effective;
    for (unsigned cap : kOverrides) {
        // Capability numbers run over two 32-bit words: number 1 is bit 1 of data[0], number 33
        // would be bit 1 of data[1].
        data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    if (data[0].effective == effective_[0] && data[1].effective == effective_[1]) {
        applied_ = true; // nothing to put aside
        return;
    }
    applied_ = SetCaps(data);
    restore_ = applied_;
}

PermissionsApply::~PermissionsApply() {
    if (!restore_) {
        return;
    }
    // Reads the sets afresh, because capset writes the permitted and inheritable words too.
    __user_cap_data_struct data[2] = {};
    if (GetCaps(data)) {
        data[0].effective = effective_[0];
        data[1].effective = effective_[1];
        SetCaps(data);
    }
}

} // namespace arsenal::test
