#pragma once
// A mount namespace of a child process's own, for the cases that mount something (a small tmpfs
// to fill, a folder bound read-only or under a second name): root gets one with the right to
// mount (CAP_SYS_ADMIN); a user without it (any other user, root in a container) gets one in a user
// namespace of its own, where it is root, as far as the kernel grants one (as `unshare -Urm`
// does). A container without CAP_SYS_ADMIN under Docker's default filter of system calls grants
// neither.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class OwnMountNamespace {
 public:
  // Made before the fork: the child of a process with threads should only make system calls.
  OwnMountNamespace()
      : uidMap_("0 " + std::to_string(::getuid()) + " 1"), gidMap_("0 " + std::to_string(::getgid()) + " 1") {}

  // In the child: false when neither namespace could be had. The mounts of the child's namespace
  // are private, so nothing it mounts is seen outside it, and all of it goes when the child ends.
  bool Enter() const {
    const bool own = ::unshare(CLONE_NEWNS) == 0 ||
                     (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny") &&
                      put("/proc/self/uid_map", uidMap_) && put("/proc/self/gid_map", gidMap_));
    return own && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }

 private:
  static bool put(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return ok;
  }
  std::string uidMap_, gidMap_;
};

}  // namespace testsupport
