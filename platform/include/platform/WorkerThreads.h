#pragma once
// The program's own worker threads: those it starts for its media work (each
// counts itself while its body runs, through a Running of its own) and those
// a codec or a scaler it opens runs for it (counted while it is open). The
// count tells how many threads the program's work runs side by side,
// whatever else runs in the process. Any thread.

class WorkerThreads {
public:
    WorkerThreads() = delete;

    // Counts `threads` workers for its lifetime.
    class Running {
    public:
        explicit Running(int threads = 1);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        int m_threads;
    };

    // Counts workers that come and go apart from a scope (a codec's).
    static void add(int threads);
    static void remove(int threads);

    // The workers running now.
    static int running();
};
