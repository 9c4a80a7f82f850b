#pragma once
// File permissions that hold for the superuser too, so that a test of an unreadable file or a
// folder closed for writing runs the same as root in CI and as a user at a desk.

namespace arsenal::test {

// While it lives, the calling thread is refused whatever the permission bits of files and folders
// refuse: the capabilities that override them leave the thread's effective set and come back when
// it ends. For a user who is not the superuser it changes nothing, the bits holding already.
class PermissionsApply {
public:
    PermissionsApply();
    ~PermissionsApply();
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

    // False when the capabilities could not be put aside: a test should then skip, saying so.
    bool Applied() const { return applied_; }

private:
    bool applied_ = false;
    bool restore_ = false;
    unsigned effective_[2] = {0, 0};
};

} // namespace arsenal::test
