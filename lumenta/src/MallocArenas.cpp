// glibc gives each thread that allocates an arena of its own, up to eight per
// core, and each arena reserves 64 MiB of address space: the decoding, editing
// and encoding threads of a production would reserve gigabytes they never
// use, and run out of address space under a limit long before memory. The
// arenas are capped at the cores' count, eight at most (MALLOC_ARENA_MAX,
// when set, rules).
//
// Blocks of 256 KiB or more (pictures, a file's sample tables, packet
// buffers) are mapped on their own and given back to the system when freed.
// glibc would otherwise raise that threshold to the largest block freed, a
// decoded 1080p picture, and keep every large block freed since in its arenas:
// the tables read while a film's pieces are opened stayed resident through the
// whole production (MALLOC_MMAP_THRESHOLD_, when set, rules).

#include <malloc.h>

#include <QThread>
#include <QtGlobal>

namespace {

constexpr int kMappedBlockBytes = 256 * 1024;

const bool arenasCapped = [] {
#ifdef M_ARENA_MAX
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX")) {
        return mallopt(M_ARENA_MAX, qBound(2, QThread::idealThreadCount(), 8)) == 1;
    }
#endif
    return false;
}();

const bool largeBlocksMapped = [] {
#ifdef M_MMAP_THRESHOLD
    if (qEnvironmentVariableIsEmpty("MALLOC_MMAP_THRESHOLD_")) {
        return mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes) == 1;
    }
#endif
    return false;
}();

}  // namespace
