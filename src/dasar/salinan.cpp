#include "dasar/salinan.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace kavreno::dasar {

int mulai_salinan(pid_t& pid, int sumber, int tujuan, bool tutup_atas, const std::vector<std::string>& argumen) {
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, sumber, tujuan);
    if (tutup_atas) posix_spawn_file_actions_addclosefrom_np(&fa, tujuan + 1);
    sigset_t kosong, bawaan;
    sigemptyset(&kosong);
    sigemptyset(&bawaan);
    sigaddset(&bawaan, SIGPIPE);
    sigaddset(&bawaan, SIGINT);
    sigaddset(&bawaan, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &kosong);
    posix_spawnattr_setsigdefault(&attr, &bawaan);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string nama = "/proc/self/exe";
    std::vector<std::string> salin = argumen;
    std::vector<char*> argv{nama.data()};
    for (std::string& a : salin) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = -1;
    const int r = ::posix_spawn(&pid, nama.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    return r;
}

}  // namespace kavreno::dasar
