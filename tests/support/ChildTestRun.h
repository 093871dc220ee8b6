#pragma once
// Runs one test of the running test executable again in a child process,
// for the cases the test process itself cannot set up: permissions that do
// not bind the superuser, a small file system of its own (a full disk), or
// file systems without locks.
// The child's outcome becomes the caller's: it must pass.

#include <QMap>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// As the unprivileged user "nobody" (setpriv, from util-linux), with HOME,
// TMPDIR and BRISANE_TEST_TMP in a scratch folder that user owns, and the
// environment `variables` set. For a superuser test process only.
void rerunUnprivileged(const QString& test, const QMap<QString, QString>& variables = {});

// In a plain child process with the environment `variables` set, for a
// test that must see what is left once its process has ended. A child that
// has not ended after `seconds` is killed and fails the caller (a test that
// would hang for good).
void rerunWithVariables(const QString& test, const QMap<QString, QString>& variables,
                        int seconds = 300);

// From here on no thread can be started in this process: each new one asks
// for a stack larger than the address space it has left (RLIMIT_AS, set
// `roomBytes` above what it holds now), while memory up to that room can
// still be had. The threads running go on. For a child process: the limit
// cannot be raised again.
bool refuseNewThreads(qint64 roomBytes);

// In a mount namespace of its own (unshare, from util-linux; a user namespace
// too when not run as the superuser), so that it may mount a small tmpfs
// that goes away with it. The child sees isOwnMountsChild().
void rerunWithOwnMounts(const QString& test);
bool isOwnMountsChild();

// Mounts a tmpfs of `bytes` at the folder `path` (in the child above).
bool mountSmallTmpfs(const QString& path, qint64 bytes);
// Mounts an empty, read-only tmpfs at the folder `path` (in the child
// above): nothing can be written there, not even by the superuser.
bool mountReadOnlyTmpfs(const QString& path);

// With its address space limited to `bytes` (prlimit, from util-linux), so
// that a reader that never stops ends the child instead of filling the
// machine's memory. The child sees isMemoryLimitedChild().
void rerunWithMemoryLimit(const QString& test, qint64 bytes);
bool isMemoryLimitedChild();

// The environment of a child whose file systems behave otherwise, through a
// library put in front of the C library (tests/support/volumeshim): locks
// refused with ENOLCK (a network share whose lock manager is away); locks on
// files whose names end with `gatedSuffix` taken only once a file exists at
// `lockGate` (another process acts between their open and their lock); no
// hard links (an exFAT or FAT stick); no exchange of two names in one
// rename (exFAT, FUSE volumes, network shares); renames to some paths
// failing with EIO (a disk that stops answering); renames of files whose
// paths hold `gatedRenames` made only once a file exists at `renameGate`
// (another process acts while such a file is written, before it is put in
// place).
struct ShimmedVolumes {
    bool refuseLocks = false;
    QString lockGate;
    QString gatedSuffix;
    bool noHardLinks = false;
    bool noExchange = false;
    // Renames to a path holding this text fail with EIO (none when empty).
    QString failingRenames;
    QString renameGate;
    QString gatedRenames;
};
QProcessEnvironment shimmedVolumes(const ShimmedVolumes& volumes);
// Runs the test in a child whose file systems behave as `volumes` tell,
// with the environment `variables` set too.
void rerunOnShimmedVolumes(const QString& test, const ShimmedVolumes& volumes,
                           const QMap<QString, QString>& variables);

// Where every file system refuses locks (as above), and offers no hard
// links either when `noHardLinks`. The child sees isNoLocksChild().
void rerunWithoutLocks(const QString& test, bool noHardLinks = false);
bool isNoLocksChild();

}  // namespace testsupport
