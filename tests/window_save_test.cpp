// Why a save of the lines failed, told in an Arabic sentence of its own for each cause: a full
// disk (the file cut short by the system, or not made at all), a read-only file system, an
// immutable folder, a file where a folder should be, a missing folder; the old file left whole.
// The file systems are small tmpfs mounts made for each case, which needs root: the program runs
// in a mount namespace of its own where it can, so that nothing it mounts outlives it.
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/odd_lines.h"
#include "tests/window_fixture.h"
#include "window/result_list_model.h"
#include "window/result_saver.h"

namespace {

// A tmpfs mounted at a new folder for the life of the object, or the reason it could not be.
class SmallFileSystem {
  public:
    SmallFileSystem(const QString& path, const char* options) : path_(QFile::encodeName(path)) {
        if (geteuid() != 0) {
            why_not_ = "mounting a tmpfs needs root";
            return;
        }
        if (!QDir().mkpath(path) ||
            mount("primes-test", path_.constData(), "tmpfs", 0, options) != 0) {
            why_not_ = std::string("mount -t tmpfs -o ") + options + ": " + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            umount2(path_.constData(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Empty once mounted.
    const std::string& WhyNot() const { return why_not_; }

    bool MakeReadOnly() const {
        return mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    QByteArray path_;
    bool mounted_ = false;
    std::string why_not_;
};

// Sets or clears a folder's immutable flag (chattr +i), which stops root too.
bool SetImmutable(const QString& folder, bool on) {
    const int descriptor =
        open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    close(descriptor);
    return done;
}

void WriteOld(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("old\n");
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Each cause of a failed save against the sentence it is told with. 10^5 lines, about 600 kB of
// text, do not fit in the 256 kB tmpfs, so the system cuts a write short and fails the next.
TEST(SaveFailure, TellsEachCauseInItsOwnSentenceAndLeavesTheOldFile) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ResultListModel lines;
    support::AppendOddLines(lines, 100'000, 1);

    struct Case {
        const char* what;
        // Makes the place to save into and returns the file to save; sets `skip` where it cannot.
        std::function<QString(const QString& dir, std::string& skip)> prepare;
        int error;
        bool old_file;  // the target holds an old file that must stay whole
    };
    // The mounts of the case being run, unmounted before the next.
    std::unique_ptr<SmallFileSystem> mounted;
    auto tmpfs = [&mounted](const QString& dir, const char* options, std::string& skip) {
        mounted = std::make_unique<SmallFileSystem>(dir, options);
        skip = mounted->WhyNot();
        return skip.empty();
    };
    QString immutable;
    const Case cases[] = {
        {"a full disk: the write cut short, the next refused",
         [&](const QString& dir, std::string& skip) {
             if (tmpfs(dir, "size=256k", skip)) {
                 WriteOld(dir + QStringLiteral("/primes.txt"));
             }
             return dir + QStringLiteral("/primes.txt");
         },
         ENOSPC, true},
        {"a full disk: no inode left for the file",
         [&](const QString& dir, std::string& skip) {
             tmpfs(dir, "size=256k,nr_inodes=1", skip);
             return dir + QStringLiteral("/primes.txt");
         },
         ENOSPC, false},
        {"a read-only file system",
         [&](const QString& dir, std::string& skip) {
             if (tmpfs(dir, "size=1m", skip)) {
                 WriteOld(dir + QStringLiteral("/primes.txt"));
                 if (!mounted->MakeReadOnly()) {
                     skip = std::string("remounting read-only: ") + std::strerror(errno);
                 }
             }
             return dir + QStringLiteral("/primes.txt");
         },
         EROFS, true},
        {"an immutable folder",
         [&](const QString& dir, std::string& skip) {
             if (tmpfs(dir, "size=1m", skip)) {
                 WriteOld(dir + QStringLiteral("/primes.txt"));
                 if (SetImmutable(dir, true)) {
                     immutable = dir;
                 } else {
                     skip = std::string("chattr +i: ") + std::strerror(errno);
                 }
             }
             return dir + QStringLiteral("/primes.txt");
         },
         EPERM, true},
        {"a file where a folder should be",
         [](const QString& dir, std::string&) {
             WriteOld(dir);
             return dir + QStringLiteral("/primes.txt");
         },
         ENOTDIR, false},
        {"a missing folder",
         [](const QString& dir, std::string&) { return dir + QStringLiteral("/primes.txt"); },
         ENOENT, false},
        {"a folder's name",
         [](const QString& dir, std::string&) {
             QDir().mkpath(dir + QStringLiteral("/primes.txt"));
             return dir + QStringLiteral("/primes.txt");
         },
         EISDIR, false},
    };
    std::string skipped;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = scratch.filePath(QString::number(n++));
        std::string skip;
        const QString target = c.prepare(dir, skip);
        if (!skip.empty()) {
            skipped += std::string("; ") + c.what + ": " + skip;
            mounted.reset();
            continue;
        }
        const QString told = ResultSaver::save(lines, target, {});
        EXPECT_EQ(told.toStdString(), ResultSaver::reason(c.error).toStdString());
        if (c.old_file) {
            EXPECT_EQ(Contents(target), QByteArray("old\n"));
            EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{QStringLiteral("primes.txt")})
                << "no half file beside it";
        }
        if (!immutable.isEmpty()) {
            SetImmutable(immutable, false);
            immutable.clear();
        }
        mounted.reset();
    }
    if (!skipped.empty()) {
        GTEST_SKIP() << "cases skipped" << skipped;
    }
}

// A folder the program has no leave to write in; permission bits do not stop root, for whom the
// sentence is checked below only.
TEST(SaveFailure, TellsARefusedPermission) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ResultListModel lines;
    support::AppendOddLines(lines, 10, 1);
    const QString dir = scratch.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(ResultSaver::save(lines, dir + QStringLiteral("/primes.txt"), {}).toStdString(),
              ResultSaver::reason(EACCES).toStdString());
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Each errno a save meets has an Arabic sentence of its own, whatever the session's language
// (nothing of the system's words, which follow it), and one the program does not know still gets
// an Arabic sentence, with its number; never Qt's "Unknown error". A refused permission, which
// root never meets, is covered here.
TEST(SaveFailure, EachErrorHasAnArabicSentenceOfItsOwn) {
    struct Case {
        int error;
        const char* says;  // a word the sentence must hold
    };
    const Case cases[] = {
        {ENOSPC, "مساحة"}, {EROFS, "للقراءة فقط"}, {EACCES, "إذن"},   {EPERM, "ممنوع"},
        {ENOTDIR, "مجلد"}, {ENOENT, "غير موجود"},  {EISDIR, "لمجلد"}, {ENAMETOOLONG, "الاسم"},
        {EFBIG, "أكبر"},   {EIO, "الجهاز"},        {EXDEV, "18"},
    };
    QStringList told;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const QString sentence = ResultSaver::reason(c.error);
        EXPECT_TRUE(sentence.contains(QString::fromUtf8(c.says))) << sentence.toStdString();
        EXPECT_FALSE(sentence.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << sentence.toStdString();
        EXPECT_FALSE(told.contains(sentence)) << "a sentence of its own";
        told << sentence;
    }
    EXPECT_EQ(ResultSaver::reason(EDQUOT), ResultSaver::reason(ENOSPC)) << "a full quota is full";
}

}  // namespace

int main(int argc, char** argv) {
    // A mount namespace of the program's own, made while it has one thread: what the tests
    // mount then goes with it, however it ends.
    if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0) {
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    }
    return RunWindowTests(argc, argv);
}
