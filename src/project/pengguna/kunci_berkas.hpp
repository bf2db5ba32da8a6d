// The lock every process of the user takes around a change of a shared per-user file,
// so that two processes never read, change and replace the same file at once.
#pragma once

#include <string>

namespace kavreno::project {

// Holds an exclusive lock on the lock file beside a data file ("<data file>.lock",
// created when missing and never deleted) from construction to destruction. Every
// process and every thread that takes the lock for the same data file waits for the
// holder. The folder must exist; a lock file that cannot be opened or locked raises
// OsError. The lock is released when the holder ends, also when its process dies.
class KunciBerkas {
public:
    explicit KunciBerkas(const std::string& berkas_data);
    ~KunciBerkas();
    KunciBerkas(const KunciBerkas&) = delete;
    KunciBerkas& operator=(const KunciBerkas&) = delete;

private:
    int fd_ = -1;
};

}  // namespace kavreno::project
