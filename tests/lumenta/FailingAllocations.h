#pragma once
// Memory that cannot be had, for the tests: while an instance lives, every
// operator new of exactly `bytes` throws std::bad_alloc, on any thread (the
// test program's operator new stands in for the library's). Allocations of
// any other size are served as usual. One instance at a time.

#include <cstddef>

namespace lumentatest {

class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t bytes);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // How many allocations were refused so far.
    int refused() const;
};

}  // namespace lumentatest
