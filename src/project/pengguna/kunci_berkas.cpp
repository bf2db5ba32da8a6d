#include "kunci_berkas.hpp"

#include "project/core/berkas.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kavreno::project {

KunciBerkas::KunciBerkas(const std::string& berkas_data) {
    const std::string p = berkas_data + ".lock";
    // O_NOFOLLOW: a link planted in the lock file's place is refused, not followed.
    fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock file made by someone else that we may only read locks as well.
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) throw galat_os(errno, p);
    // flock locks belong to the open file description, so two descriptors of one
    // process exclude each other as two processes do.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        throw galat_os(e, p);
    }
}

KunciBerkas::~KunciBerkas() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace kavreno::project
