#include "project/folder_uji.hpp"
#include "project/orang_lain.hpp"
#include "project/core/berkas.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <csignal>
#include <ctime>
#include <thread>

using namespace kavreno::project;
using kavreno::OsError;
using kavreno::test::FolderUji;
using kavreno::test::FolderTerbuka;
using kavreno::test::HasilAnak;
using kavreno::test::sebagai_orang_lain;
using kavreno::test::UID_LAIN;

TEST(JalurPanjang, WindowsRuleAndSentence) {
    struct Kasus {
        long panjang_jalur;
        long extra;
        bool aktif;
        long harap;
    };
    const Kasus kasus[] = {
        {259, 0, false, 0},   {260, 0, false, 260}, {247, 12, false, 0}, {248, 12, false, 260},
        {260, -5, false, 260}, {255, -5, false, 0}, {400, 12, true, 0},
    };
    for (const auto& k : kasus) {
        std::string p = "C:\\" + std::string(static_cast<std::size_t>(k.panjang_jalur - 3), 'a');
        EXPECT_EQ(panjang_ditolak_windows(p, k.extra, k.aktif), k.harap) << k.panjang_jalur << " " << k.extra;
    }
    EXPECT_EQ(panjang_ditolak_windows("\\\\?\\C:\\" + std::string(1000, 'a'), 0, false), 0);
    // Characters, not bytes: 259 Greek letters pass.
    std::string yunani;
    for (int i = 0; i < 259; ++i) yunani += "γ";
    EXPECT_EQ(panjang_ditolak_windows(yunani, 0, false), 0);

    EXPECT_EQ(kalimat_jalur_panjang(260, 12),
              "The path is too long for Windows (260 characters including the temporary copy made while saving; "
              "Windows allows 259 unless long paths are enabled). Choose a folder with a shorter path.");
    EXPECT_EQ(kalimat_jalur_panjang(260, 0),
              "The path is too long for Windows (260 characters; Windows allows 259 unless long paths are enabled). "
              "Choose a folder with a shorter path.");
    EXPECT_EQ(kalimat_jalur_panjang(265, -3), kalimat_jalur_panjang(265, 0));

    // Elsewhere than Windows no path is too long.
    const std::string panjang = "/tmp/" + std::string(5000, 'x');
    EXPECT_EQ(path_too_long(panjang, 12), 0);
    EXPECT_FALSE(long_path_error(panjang, 12).has_value());
    EXPECT_EQ(path_too_long(std::nullopt), 0);
    EXPECT_FALSE(_long_paths_enabled());
}

TEST(JalurPanjang, TemporaryExtra) {
    EXPECT_EQ(_temporary_extra("/a/slope.kvrno", "", ".tmp", "slope.kvrno"), 12);
    EXPECT_EQ(_temporary_extra("b.kvrno", "", ".tmp", "b.kvrno"), 12);
    EXPECT_EQ(_temporary_extra("/x/lereng γ.kvrno", "", ".tmp", "lereng γ.kvrno"), 12);
    EXPECT_EQ(_temporary_extra("/x/a-very-long-report-name.pdf", "kv", ".pdf"), 0);
    EXPECT_EQ(_temporary_extra("/x/r.pdf", "kv_", ".pdf"), 10);
}

TEST(Galat, OsErrorsAndFolderSentences) {
    EXPECT_EQ(galat_os(ENOENT, "a.kvrno").kind(), OsError::Kind::NotFound);
    EXPECT_EQ(galat_os(EACCES, "a.kvrno").kind(), OsError::Kind::AccessDenied);
    EXPECT_EQ(galat_os(EROFS, "a.kvrno").kind(), OsError::Kind::AccessDenied);
    EXPECT_EQ(galat_os(ENOSPC, "a.kvrno").kind(), OsError::Kind::Other);
    EXPECT_STREQ(galat_os(ENOSPC, "/d/a.kvrno").what(), "No space left on device: /d/a.kvrno");

    const std::string cwd = std::filesystem::current_path().string();
    auto e = _folder_error("/data/x/../proj/slope.kvrno", galat_os(ENOENT, "t"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind(), OsError::Kind::NotFound);
    EXPECT_STREQ(e->what(), "The folder /data/x/../proj does not exist.");
    e = _folder_error("sub/./slope.kvrno", galat_os(EACCES, "t"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind(), OsError::Kind::AccessDenied);
    EXPECT_EQ(std::string(e->what()), "The folder " + cwd + "/sub cannot be written. Choose another folder.");
    EXPECT_FALSE(_folder_error("slope.kvrno", galat_os(ENOSPC, "t")).has_value());
    EXPECT_FALSE(_folder_error("slope.kvrno", galat_os(EIO, "t")).has_value());
}

using TulisAman = FolderUji;

TEST_F(TulisAman, ReplacesInOneStepAndLeavesNoTemporaryFile) {
    const std::string p = jalur("slope.kvrno");
    tulis_aman(p, "first");
    ::chmod(p.c_str(), 0640);
    tulis_aman(p, "second, longer");
    EXPECT_EQ(baca(p), "second, longer");
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    durable(p);
    durable(jalur("missing.kvrno"));  // returns normally
}

TEST_F(TulisAman, ContentInPiecesAndAFailingContentKeepsTheOldFile) {
    const std::string p = jalur("r.json");
    tulis_aman_aliran(p, [](const std::function<void(std::string_view)>& tulis) {
        tulis("one, ");
        tulis("");
        tulis("two");
    });
    EXPECT_EQ(baca(p), "one, two");
    // A content that fails half way (after a piece was written) leaves the old file and no
    // temporary file, whatever the kind of its failure.
    EXPECT_THROW(tulis_aman_aliran(p,
                                   [](const std::function<void(std::string_view)>& tulis) {
                                       tulis("half");
                                       throw kavreno::TypeError("no text form");
                                   }),
                 kavreno::TypeError);
    EXPECT_EQ(baca(p), "one, two");
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"r.json"});
}

TEST_F(TulisAman, MissingFolderGivesTheFolderSentence) {
    const std::string p = jalur("no/such/slope.kvrno");
    try {
        tulis_aman(p, "x");
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(e.kind(), OsError::Kind::NotFound);
        EXPECT_EQ(std::string(e.what()), "The folder " + jalur("no/such") + " does not exist.");
        // The failure behind the sentence is attached.
        EXPECT_NE(dynamic_cast<const std::nested_exception*>(&e), nullptr);
    }
    EXPECT_TRUE(isi_folder().empty());
}

TEST_F(TulisAman, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const std::string p = jalur("slope.kvrno");
    tulis_aman(p, "old");
    ::chmod(dir.c_str(), 0555);
    try {
        tulis_aman(p, "new");
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(e.kind(), OsError::Kind::AccessDenied);
        EXPECT_EQ(std::string(e.what()), "The folder " + dir.string() + " cannot be written. Choose another folder.");
    }
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(baca(p), "old");
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
}

// A file its owner protected is kept byte for byte, also by the superuser, whom the bits do
// not stop: refused before anything is made (the content is never asked for), with the
// sentence of a refused save. A file with a write bit is replaced as before.
TEST_F(TulisAman, AReadOnlyTargetIsKeptByteForByte) {
    struct Kasus {
        mode_t mode;
        bool ditolak;
    };
    const Kasus kasus[] = {{0444, true}, {0400, true}, {0440, true}, {0000, true}, {0555, true},
                           {0644, false}, {0200, false}, {0604, false}};
    for (const Kasus& k : kasus) {
        const std::string p = jalur("slope.kvrno");
        const std::string lama = "old bytes\n";
        tulis(p, lama);
        ASSERT_EQ(::chmod(p.c_str(), k.mode), 0);
        EXPECT_EQ(hanya_baca(p), k.ditolak) << std::oct << k.mode;
        bool ditanya = false;
        std::string pesan;
        try {
            tulis_aman_aliran(p, [&](const std::function<void(std::string_view)>& tulis_potong) {
                ditanya = true;
                tulis_potong("new");
            });
        } catch (const OsError& e) {
            EXPECT_EQ(e.kind(), OsError::Kind::AccessDenied);
            pesan = e.what();
        }
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.mode) << std::oct << k.mode;
        EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
        if (k.ditolak) {
            EXPECT_EQ(pesan, "slope.kvrno is read-only; save it under another name or change its permissions.");
            EXPECT_FALSE(ditanya);
            ::chmod(p.c_str(), 0600);
            EXPECT_TRUE(baca(p) == lama) << std::oct << k.mode;
        } else {
            EXPECT_EQ(pesan, "") << std::oct << k.mode;
            ::chmod(p.c_str(), 0600);
            EXPECT_EQ(baca(p), "new");
        }
        std::filesystem::remove(p);
    }
    // The sentence names the file as the user gave it, without its folder.
    EXPECT_EQ(kalimat_hanya_baca("/a/b/r.csv"), "r.csv is read-only; save it under another name or change its permissions.");
    EXPECT_FALSE(hanya_baca(jalur("missing.csv")));
    EXPECT_FALSE(hanya_baca(dir.string()));
}

// A long content gives time to protect the target while it is written: the rename, which
// the protection would not stop, is not made, and nothing of the new content is left.
TEST_F(TulisAman, ATargetProtectedWhileItIsWrittenIsKept) {
    const std::string p = jalur("r.json");
    tulis(p, "old");
    try {
        tulis_aman_aliran(p, [&](const std::function<void(std::string_view)>& tulis_potong) {
            tulis_potong("new, ");
            ::chmod(p.c_str(), 0444);
            tulis_potong("and more");
        });
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(std::string(e.what()), "r.json is read-only; save it under another name or change its permissions.");
    }
    EXPECT_EQ(baca(p), "old");
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"r.json"});
}

// Another user in a folder open to all may rename over any file there: the superuser's
// file, which that user may not write, stays the superuser's, byte for byte, and is refused
// with the same sentence; the user's own file in the same folder is replaced as before.
using TulisAmanOrangLain = FolderTerbuka;

TEST_F(TulisAmanOrangLain, AFileThisUserMayNotWriteIsKept) {
    const std::string p = jalur("root.csv"), milik = jalur("own.csv");
    tulis(p, "root's bytes");
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    const HasilAnak h = sebagai_orang_lain([&](std::string& kata) {
        tulis_aman(milik, "mine");
        tulis_aman(milik, "mine again");
        if (!hanya_baca(p)) kata = "not read-only; ";
        try {
            tulis_aman(p, "replaced");
        } catch (const OsError& e) {
            kata += e.what();
            return e.kind() == OsError::Kind::AccessDenied ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(h.kode, 0) << h.kata;
    EXPECT_EQ(h.kata, "root.csv is read-only; save it under another name or change its permissions.");
    EXPECT_EQ(baca(p), "root's bytes");
    EXPECT_EQ(pemilik(p), 0);
    EXPECT_EQ(baca(milik), "mine again");
    EXPECT_EQ(pemilik(milik), static_cast<long>(UID_LAIN));
    EXPECT_EQ(isi_folder(), (std::vector<std::string>{"own.csv", "root.csv"}));
}

// The folder the superuser's test above cannot lock itself out of: another user meets the
// folder sentence, and the file the user could write stays as it was.
TEST_F(TulisAmanOrangLain, AFolderThisUserMayNotWriteKeepsTheOldFile) {
    const std::string p = jalur("slope.kvrno");
    tulis(p, "old");
    ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const HasilAnak h = sebagai_orang_lain([&](std::string& kata) {
        try {
            tulis_aman(p, "new");
        } catch (const OsError& e) {
            kata = e.what();
            return e.kind() == OsError::Kind::AccessDenied ? 0 : 2;
        }
        return 1;
    });
    ::chmod(dir.c_str(), 0777);
    EXPECT_EQ(h.kode, 0) << h.kata;
    EXPECT_EQ(h.kata, "The folder " + dir.string() + " cannot be written. Choose another folder.");
    EXPECT_EQ(baca(p), "old");
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
}

// In a folder with the sticky bit (as /tmp is) only a file's owner may rename over it: the
// superuser's file that the other user may write is still not theirs to replace. The
// failed rename is passed on as the system says it, the file keeps its bytes and the
// temporary file stays beside it, whole: it may be the only copy of the new content.
TEST_F(TulisAmanOrangLain, AnotherUsersFileInAStickyFolderIsRefusedByTheRename) {
    ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
    const std::string p = jalur("root.kvrno"), r = jalur("root.html");
    for (const std::string& f : {p, r}) {
        tulis(f, "root's bytes");
        ASSERT_EQ(::chmod(f.c_str(), 0666), 0);
    }
    const HasilAnak h = sebagai_orang_lain([&](std::string& kata) {
        int salah = 0;
        for (const std::string& f : {p, r}) {
            try {
                tulis_aman(f, "replaced");
                ++salah;
            } catch (const OsError& e) {
                kata += std::string(e.what()) + "\n";
                if (e.kind() != OsError::Kind::AccessDenied) ++salah;
            }
        }
        return salah;
    });
    EXPECT_EQ(h.kode, 0) << h.kata;
    EXPECT_EQ(h.kata, "Operation not permitted: " + p + "\nOperation not permitted: " + r + "\n");
    EXPECT_EQ(baca(p), "root's bytes");
    EXPECT_EQ(baca(r), "root's bytes");
    const std::vector<std::string> isi = isi_folder();
    ASSERT_EQ(isi.size(), 4u) << ::testing::PrintToString(isi);
    for (const std::string& f : {std::string("root.html"), std::string("root.kvrno")}) {
        const auto sisa = std::find_if(isi.begin(), isi.end(), [&](const std::string& n) {
            return nama_sementara_dari(f, n);
        });
        ASSERT_NE(sisa, isi.end()) << f;
        EXPECT_EQ(baca(jalur(*sisa)), "replaced") << *sisa;
        EXPECT_EQ(pemilik(jalur(*sisa)), static_cast<long>(UID_LAIN)) << *sisa;
    }
}

// The superuser too meets a failed rename, where the target became a folder while the new
// content was written: the failure is passed on, the folder stays, and the temporary file
// with the whole new content stays beside it. A later save of another target takes away
// only leftovers of its own name.
TEST_F(TulisAman, AFailedRenameKeepsTheTemporaryFileAndTheTarget) {
    const std::string p = jalur("slope.kvrno");
    tulis(p, "old");
    try {
        tulis_aman_aliran(p, [&](const std::function<void(std::string_view)>& tulis_potong) {
            tulis_potong("new ");
            std::filesystem::remove(p);
            std::filesystem::create_directory(p);
            tulis(jalur("slope.kvrno/inside"), "kept");
            tulis_potong("content");
        });
        FAIL() << "renamed over a folder";
    } catch (const OsError& e) {
        EXPECT_TRUE(std::string(e.what()).ends_with(": " + p)) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(p));
    EXPECT_EQ(baca(jalur("slope.kvrno/inside")), "kept");
    std::vector<std::string> isi = isi_folder();
    ASSERT_EQ(isi.size(), 2u) << ::testing::PrintToString(isi);
    const std::string sisa = isi[0] == "slope.kvrno" ? isi[1] : isi[0];
    EXPECT_TRUE(nama_sementara_dari("slope.kvrno", sisa)) << sisa;
    EXPECT_EQ(baca(jalur(sisa)), "new content");
    tulis_aman(jalur("other.kvrno"), "other");
    isi = isi_folder();
    EXPECT_NE(std::find(isi.begin(), isi.end(), sisa), isi.end());
}

// A NUL ends a path for the system, so "keep_me<NUL>.csv" would write keep_me: the writer
// and the readers refuse such a name in words before they touch the disk.
TEST_F(TulisAman, ANameWithANulIsRefusedBeforeTheDiskIsTouched) {
    tulis(jalur("keep_me"), "old");
    const std::string p = jalur("keep_me") + std::string(1, '\0') + ".csv";
    const std::string kalimat = jalur("keep_me") +
                                "\\0.csv is not a file name: it holds a NUL character, which no file name may hold; "
                                "give another name.";
    const std::vector<std::pair<const char*, std::function<void()>>> kasus{
        {"tulis_aman", [&] { tulis_aman(p, "new"); }},
        {"periksa_target", [&] { periksa_target(p); }},
        {"baca_berkas", [&] { (void)baca_berkas(p, 100); }},
        {"ukuran_berkas", [&] { (void)ukuran_berkas(p); }},
    };
    for (const auto& [nama, f] : kasus) {
        try {
            f();
            ADD_FAILURE() << nama;
        } catch (const OsError& e) {
            EXPECT_EQ(std::string(e.what()), kalimat) << nama;
        }
    }
    EXPECT_EQ(baca(jalur("keep_me")), "old");
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"keep_me"});
}

TEST_F(TulisAman, SomethingOtherThanAFileInTheTargetsPlaceIsRefusedAndLeavesNothing) {
    // A folder in the target's place could never be replaced by a file: nothing is made,
    // neither the file nor a temporary one.
    const std::string p = jalur("slope.kvrno");
    std::filesystem::create_directory(p);
    try {
        tulis_aman(p, "new content");
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(std::string(e.what()), p + " is a folder, not a regular file; give a file.");
    }
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
    EXPECT_TRUE(std::filesystem::is_directory(p));
}

// The temporary file is private while it is written, whatever the umask; the published
// file has the mode of the file it replaces, or the ordinary mode of a new file.
TEST_F(TulisAman, TemporaryFileIsPrivateAndTheNewFileHasTheOrdinaryMode) {
    const mode_t lama = ::umask(0);
    const std::string t = jalur("x.tmp");
    const int fd = buat_sementara(t);
    ASSERT_GE(fd, 0);
    EXPECT_LT(buat_sementara(t), 0);  // exclusive
    EXPECT_EQ(errno, EEXIST);
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat(t.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const mode_t m : {mode_t(027), mode_t(002), mode_t(077)}) {
        ::umask(m);
        EXPECT_EQ(umask_proses(), m);
        const std::string p = jalur("baru" + std::to_string(m) + ".json");
        tulis_aman(p, "{}");
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~m) << m;
        EXPECT_EQ(mode_terbit(p), 0666u & ~m);
        ::chmod(p.c_str(), 0600);
        tulis_aman(p, "{\"a\": 1}");
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << m;
    }
    ::umask(lama);
}

// A full disk or a file-size limit part way through the write: the old file stays, the
// operating system's message says why, and no temporary file is left.
TEST_F(TulisAman, AFailedWriteKeepsTheOldFile) {
    const std::string p = jalur("a.kvrno");
    tulis_aman(p, "old");
    rlimit lama{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &lama), 0);
    const auto sinyal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit kecil = lama;
    kecil.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &kecil), 0);
    std::string pesan;
    try {
        tulis_aman(p, std::string(5000, 'n'));
    } catch (const OsError& e) {
        pesan = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &lama);
    std::signal(SIGXFSZ, sinyal);
    // The operating system's own message, naming the user's file.
    EXPECT_EQ(pesan, "File too large: " + p);
    EXPECT_EQ(baca(p), "old");
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"a.kvrno"});
}

// No writer turns a full disk into a sentence of its own: the failure reaches the user as the
// operating system's message, as every other failure that names no folder does.
TEST(TulisFd, AFullDiskIsToldInTheSystemsOwnWords) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string pesan;
    int nomor = 0;
    try {
        tulis_fd(fd, "some bytes", "/d/a.csv");
    } catch (const OsError& e) {
        pesan = e.what();
        nomor = e.errnum();
        EXPECT_EQ(e.kind(), OsError::Kind::Other);
    }
    ::close(fd);
    EXPECT_EQ(nomor, ENOSPC);
    EXPECT_EQ(pesan, "No space left on device: /d/a.csv");
}

TEST_F(TulisAman, ConcurrentWritersNeverMixTheirFiles) {
    // Each writer has its own temporary file, so the target always holds one
    // complete text, never a mixture or a truncated one.
    const std::string p = jalur("slope.kvrno");
    const std::string a(300000, 'a'), b(200000, 'b');
    auto kerja = [&](const std::string& isi) {
        for (int i = 0; i < 40; ++i) tulis_aman(p, isi);
    };
    std::thread t1(kerja, std::cref(a)), t2(kerja, std::cref(b));
    for (int i = 0; i < 200; ++i) {
        std::string s = baca(p);
        if (!s.empty()) {
            EXPECT_TRUE(s == a || s == b) << s.size();
        }
    }
    t1.join();
    t2.join();
    const std::string akhir = baca(p);
    EXPECT_TRUE(akhir == a || akhir == b);
    EXPECT_EQ(isi_folder(), std::vector<std::string>{"slope.kvrno"});
}

TEST_F(TulisAman, ReadingWithALimit) {
    const std::string p = jalur("t.csv");
    tulis(p, std::string(100, 'x'));
    EXPECT_EQ(baca_berkas(p, 100).value().size(), 100u);
    EXPECT_FALSE(baca_berkas(p, 99).has_value());
    EXPECT_EQ(ukuran_berkas(p), 100u);
    try {
        baca_berkas(jalur("missing.csv"), 10);
        FAIL();
    } catch (const OsError& e) {
        EXPECT_EQ(e.kind(), OsError::Kind::NotFound);
    }
}

TEST(SisaSementara, OnlyTheTargetsOwnPattern) {
    struct Kasus {
        const char* nama;
        bool milik;
    };
    const Kasus kasus[] = {
        {"a.kvrnoabcd_123.tmp", true},  {"a.kvrnoABCD_123.tmp", false}, {"a.kvrno.tmp", false},
        {"a.kvrnoabcd_12.tmp", false},  {"b.kvrnoabcd_123.tmp", false}, {"a.kvrnoabcd_123.tmpx", false},
        {"a.kvrnoabcd/123.tmp", false},
    };
    for (const auto& k : kasus) EXPECT_EQ(nama_sementara_dari("a.kvrno", k.nama), k.milik) << k.nama;
}

// A save killed before its rename leaves its temporary file. A later save of the same
// target removes only such remnants: its own name pattern, older than the save, and not
// locked by a writer that is still running. Everything else beside the target stays.
TEST_F(FolderUji, SaveRemovesOnlyStaleUnlockedTemporariesOfItsTarget) {
    const std::string target = (dir / "a.kvrno").string();
    const auto buat = [&](const std::string& nama, bool tua) {
        const std::string p = (dir / nama).string();
        kavreno::test::tulis_teks(p, "remnant");
        if (tua) {
            const timespec t[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
        }
        return p;
    };
    const std::string basi = buat("a.kvrnoqwertyui.tmp", true);
    const std::string baru = buat("a.kvrnoasdfghjk.tmp", false);
    const std::string terkunci = buat("a.kvrnozxcvbnm1.tmp", true);
    const std::string lain = buat("b.kvrnoqwertyui.tmp", true);
    const std::string tetap = buat("a.kvrno.tmp", true);
    const int fd = ::open(terkunci.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // a writer still at work

    tulis_aman(target, "new");
    EXPECT_EQ(kavreno::test::baca_teks(target), "new");
    EXPECT_FALSE(std::filesystem::exists(basi));
    for (const std::string& p : {baru, terkunci, lain, tetap}) EXPECT_TRUE(std::filesystem::exists(p)) << p;
    ::close(fd);
    // With its writer gone the old locked file is a remnant too.
    tulis_aman(target, "again");
    EXPECT_FALSE(std::filesystem::exists(terkunci));
    EXPECT_TRUE(std::filesystem::exists(baru));
}

TEST_F(FolderUji, SpecialFilesAreRefusedWithoutWaiting) {
    const std::string fifo = (dir / "x.kvrno").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Kasus {
        std::string path, sentence;
    };
    const Kasus kasus[] = {
        {fifo, fifo + " is a named pipe, not a regular file; give a file."},
        {dir.string(), dir.string() + " is a folder, not a regular file; give a file."},
        {"/dev/null", "/dev/null is a device, not a regular file; give a file."},
    };
    for (const auto& k : kasus) {
        try {
            (void)baca_berkas(k.path, 100);
            ADD_FAILURE() << k.path;
        } catch (const OsError& e) {
            EXPECT_EQ(std::string(e.what()), k.sentence);
        }
    }
}
