// A library put in front of the C library (LD_PRELOAD) that makes a process
// see its file systems as its environment tells:
// - BRISANE_SHIM_REFUSE_LOCKS: every flock, lockf and fcntl lock (F_SETLK,
//   F_SETLKW, F_GETLK and their open-file kinds) fails with ENOLCK, as on a
//   network share whose lock manager is away;
// - BRISANE_SHIM_LOCK_GATE and BRISANE_SHIM_GATED_SUFFIX: a flock on a file
//   whose name ends with the suffix waits until a file exists at the gate's
//   path, so that another process may act between its open and its lock;
// - BRISANE_SHIM_NO_HARD_LINKS: link and linkat fail with EPERM, as on an
//   exFAT or FAT stick;
// - BRISANE_SHIM_NO_EXCHANGE: renameat2 with RENAME_EXCHANGE fails with
//   EINVAL, as on exFAT, FUSE volumes and network shares;
// - BRISANE_SHIM_FAILING_RENAMES: rename, renameat and renameat2 to a path
//   that holds this text fail with EIO, as on a disk that stops answering.
// - BRISANE_SHIM_RENAME_GATE and BRISANE_SHIM_GATED_RENAMES: a rename of a
//   file whose path holds the text waits until a file exists at the gate's
//   path, so that another process may act while a file is written under
//   that name and before it is renamed into place.
// Everything else goes to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isSet(const char* variable)
{
    return std::getenv(variable) != nullptr;
}

bool isLockCommand(int command)
{
    switch (command) {
        case F_SETLK:
        case F_SETLKW:
        case F_GETLK:
        case F_OFD_SETLK:
        case F_OFD_SETLKW:
        case F_OFD_GETLK:
            return true;
        default:
            return false;
    }
}

int failed(int error)
{
    errno = error;
    return -1;
}

bool refusesLocks()
{
    return isSet("BRISANE_SHIM_REFUSE_LOCKS");
}

// Waits until a file exists at `gate`.
void waitFor(const char* gate)
{
    const int saved = errno;
    while (access(gate, F_OK) != 0) {
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    errno = saved;
}

// Waits at the gate when `file` is one of the gated.
void waitAtGate(int file)
{
    const char* gate = std::getenv("BRISANE_SHIM_LOCK_GATE");
    const char* suffix = std::getenv("BRISANE_SHIM_GATED_SUFFIX");
    if (!gate || !suffix) {
        return;
    }
    char name[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(file);
    const ssize_t size = readlink(link.c_str(), name, sizeof name - 1);
    const size_t suffixSize = std::strlen(suffix);
    if (size < 0 || static_cast<size_t>(size) < suffixSize ||
        std::memcmp(name + size - suffixSize, suffix, suffixSize) != 0) {
        return;
    }
    waitFor(gate);
}

}  // namespace

extern "C" {

int flock(int file, int operation)
{
    if (refusesLocks()) {
        return failed(ENOLCK);
    }
    waitAtGate(file);
    return next<int (*)(int, int)>("flock")(file, operation);
}

int lockf(int file, int command, off_t length)
{
    if (refusesLocks()) {
        return failed(ENOLCK);
    }
    return next<int (*)(int, int, off_t)>("lockf")(file, command, length);
}

int lockf64(int file, int command, off_t length) __attribute__((alias("lockf")));

int fcntl(int file, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (refusesLocks() && isLockCommand(command)) {
        return failed(ENOLCK);
    }
    return next<int (*)(int, int, void*)>("fcntl")(file, command, argument);
}

int fcntl64(int file, int command, ...) __attribute__((alias("fcntl")));

int link(const char* from, const char* to)
{
    if (isSet("BRISANE_SHIM_NO_HARD_LINKS")) {
        return failed(EPERM);
    }
    return next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (isSet("BRISANE_SHIM_NO_HARD_LINKS")) {
        return failed(EPERM);
    }
    return next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from,
                                                                            toFolder, to, flags);
}

namespace {

// The path `to` names, relative to the folder open as `folder`.
std::string fullPath(int folder, const char* to)
{
    if (to[0] == '/') {
        return to;
    }
    char name[4096];
    const std::string link =
        folder == AT_FDCWD ? "/proc/self/cwd" : "/proc/self/fd/" + std::to_string(folder);
    const ssize_t size = readlink(link.c_str(), name, sizeof name - 1);
    return size < 0 ? std::string(to) : std::string(name, size_t(size)) + "/" + to;
}

// Whether the rename of `from` to `to` fails; first waits at the rename
// gate when `from` is one of the gated.
bool renameFails(int fromFolder, const char* from, int folder, const char* to)
{
    const char* gate = std::getenv("BRISANE_SHIM_RENAME_GATE");
    const char* gated = std::getenv("BRISANE_SHIM_GATED_RENAMES");
    if (gate && gated && *gated && fullPath(fromFolder, from).find(gated) != std::string::npos) {
        waitFor(gate);
    }
    const char* failing = std::getenv("BRISANE_SHIM_FAILING_RENAMES");
    return failing && *failing && fullPath(folder, to).find(failing) != std::string::npos;
}

}  // namespace

int rename(const char* from, const char* to)
{
    if (renameFails(AT_FDCWD, from, AT_FDCWD, to)) {
        return failed(EIO);
    }
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (renameFails(fromFolder, from, toFolder, to)) {
        return failed(EIO);
    }
    return next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                         to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    if (isSet("BRISANE_SHIM_NO_EXCHANGE") && (flags & RENAME_EXCHANGE) != 0) {
        return failed(EINVAL);
    }
    if (renameFails(fromFolder, from, toFolder, to)) {
        return failed(EIO);
    }
    return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(
        fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
