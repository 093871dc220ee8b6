/*
 * Builds the synthetic 1080p clips the benchmarks time, and measures what the roads wrote and
 * used. Every clip goes through encodeClip, which runs ffmpeg as a child process. keepFilmClip
 * first makes or finds the full film, then cuts shorter films from its start. Length, video
 * bitrate and PSNR come from the project's media library, ffprobe and ffmpeg. FolderMeter and
 * RoadMeter each start a sampler thread in their constructor that polls every 20 ms until stop()
 * sets an atomic flag and joins it; their destructors call stop() too, so an earlier explicit
 * stop() is allowed.
 */
#include "BenchSupport.h"

#include <dvdread/dvd_reader.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <numeric>
#include <thread>
#include <vector>

#include "lumenta/LMFunctions.h"
#include "lumenta/LMMediaSource.h"

namespace bench {

bool runFfmpeg(const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    // waitForFinished(-1) has no timeout and returns false when the program could not be started,
    // so a missing ffmpeg counts as a failure just as a nonzero exit code does.
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

namespace {

// Encodes the bench's picture and a 440 Hz tone, `seconds` long, into `path`
// with the `audio` options and the `muxer`.
bool encodeClip(const QString& path, int seconds, const QStringList& audio, const QString& muxer,
                int seed = 7)
{
    // One length string sets the duration of all three inputs, so picture and tone end together;
    // "-shortest" below still cuts to the shorter stream.
    const QString length = QString::number(seconds);
    // Gradients with a drifting grain (fixed pattern noise, scrolled), averaged
    // with the moving test shapes, then a fresh noise on every frame.
    const QString picture =
        "[0:v]format=yuv420p,noise=c0s=36:c0f=p:c1s=10:c1f=p:c2s=10:c2f=p,"
        "scroll=h=0.0006:v=0.0003[ground];"
        "[1:v]format=yuv420p[shapes];"
        "[ground][shapes]blend=all_mode=average,noise=alls=5:allf=t[v]";
    // The input order matters: the filter graph reads [0:v] (gradients, whose seed changes the
    // grain) and [1:v] (shapes), and the audio is mapped as "2:a".
    const QStringList inputs{
        "-f",
        "lavfi",
        "-i",
        "gradients=s=1920x1080:r=25:speed=0.02:n=5:seed=" + QString::number(seed) + ":d=" + length,
        "-f",
        "lavfi",
        "-i",
        "testsrc2=size=1920x1080:rate=25:duration=" + length,
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:sample_rate=48000:duration=" + length};
    const QStringList video{
        "-filter_complex", picture,   "-map",     "[v]",  "-map", "2:a",      "-c:v",
        "libx264",         "-preset", "veryfast", "-crf", "23",   "-pix_fmt", "yuv420p"};
    // With an empty muxer no "-f" is given, and ffmpeg picks the container from the output path's
    // extension.
    QStringList muxing{"-shortest"};
    if (!muxer.isEmpty()) {
        muxing << "-f" << muxer;
    }
    // The output path comes last, because ffmpeg applies the options that precede an output to
    // that output.
    const bool made = runFfmpeg(inputs + video + audio + muxing + QStringList{path});
    ::sync();
    return made;
}

}  // namespace

bool makeClip1080(const QString& path, int seconds)
{
    std::printf("making a %d s 1080p25 H.264 clip...\n", seconds);
    std::fflush(stdout);
    // An empty muxer leaves the container to the path's extension.
    return encodeClip(path, seconds, {"-c:a", "aac"}, QString());
}

QString keptClipFolder()
{
    QString folder = qEnvironmentVariable("BRISANE_BENCH_CLIPS");
    if (folder.isEmpty()) {
        const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        // With neither variable set, the folder is "$HOME/.cache/brisane-bench".
        folder = (cache.isEmpty() ? QDir::homePath() + "/.cache" : cache) + "/brisane-bench";
    }
    // The result of mkpath is not checked; the path is returned even when the folder could not be
    // made.
    QDir().mkpath(folder);
    return folder;
}

namespace {

constexpr int FullFilmSeconds = 90 * 60;
constexpr int FilmParts = 6;
constexpr int FilmPartSeconds = 240;

// completeBaseName drops only the last suffix. For the partial "film1080-90min.part.mp4", part 0
// is "film1080-90min.part.part0.mp4".
QString filmPartPath(const QFileInfo& film, int part)
{
    return film.absoluteDir().filePath(
        QString("%1.part%2.mp4").arg(film.completeBaseName()).arg(part));
}

// The full film: FilmParts parts of four minutes, each of its own grain,
// encoded side by side (one encoder of these filters keeps about four cores
// busy), then played in turn again and again to the film's length, joined
// without re-encoding. Every picture is still decoded and encoded on its own.
bool makeFullFilm(const QString& path)
{
    const QFileInfo film(path);
    std::vector<std::thread> encoders;
    // Each thread writes only its own element. The vector holds char, not bool, because
    // std::vector<bool> packs its bits, and writes to neighbouring elements from different threads
    // would race.
    std::vector<char> made(FilmParts, 0);
    for (int i = 0; i < FilmParts; ++i) {
        // i is captured by value, so each thread encodes its own part, with seed 7 + i.
        encoders.emplace_back([&made, &film, i] {
            made[i] = encodeClip(filmPartPath(film, i), FilmPartSeconds,
                                 {"-c:a", "aac", "-ac", "2"}, "mp4", 7 + i)
                          ? 1
                          : 0;
        });
    }
    // All encoders are joined before `made` is read.
    for (std::thread& encoder : encoders) {
        encoder.join();
    }
    QStringList list;
    // Parts repeat in the order 0–5. With 5400 s and 240 s parts, the loop runs while i·240 <
    // 5400, which gives 23 entries (5520 s). "-t" then trims the result to 5400 s.
    for (int i = 0; i * FilmPartSeconds < FullFilmSeconds; ++i) {
        list << QString("file '%1'").arg(filmPartPath(film, i % FilmParts));
    }
    const QString listPath = film.absoluteDir().filePath(film.completeBaseName() + ".parts.txt");
    QFile listFile(listPath);
    // all_of short-circuits: the list file is written only when every part was made.
    bool joined = std::all_of(made.begin(), made.end(), [](char m) { return m != 0; }) &&
                  listFile.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  listFile.write((list.join('\n') + '\n').toUtf8()) > 0;
    listFile.close();
    // "-safe 0" lets the concat demuxer accept the absolute part paths; "-c copy" joins the parts
    // without re-encoding them.
    joined =
        joined && runFfmpeg({"-f", "concat", "-safe", "0", "-i", listPath, "-t",
                             QString::number(FullFilmSeconds), "-c", "copy", "-f", "mp4", path});
    // The parts and the list are removed whether or not the join succeeded.
    for (int i = 0; i < FilmParts; ++i) {
        QFile::remove(filmPartPath(film, i));
    }
    QFile::remove(listPath);
    return joined;
}

}  // namespace

bool keepFilmClip(const QString& path, int seconds)
{
    // A kept file counts when it is at most one second short of the length asked for.
    if (QFileInfo::exists(path) && writtenLength(path) >= seconds - 1.0) {
        std::printf("the %d s film is kept at %s\n", seconds, qPrintable(path));
        return true;
    }
    // A short or unreadable film is removed before it is made again.
    QFile::remove(path);
    const QFileInfo file(path);
    const QString partial = file.absoluteDir().filePath(file.completeBaseName() + ".part.mp4");
    // A shorter film is the full film's beginning, so that the lengths
    // compare on the same pictures.
    const QString full = file.absoluteDir().filePath("film1080-90min.mp4");
    // This recursion always asks for FullFilmSeconds, so it never recurses again; it makes sure
    // the source of the cut is there first.
    if (seconds < FullFilmSeconds && !keepFilmClip(full, FullFilmSeconds)) {
        return false;
    }
    std::printf(
        "making a %d s 1080p25 H.264 film with a stereo tone at %s (kept for later "
        "runs)...\n",
        seconds, qPrintable(path));
    std::fflush(stdout);
    const bool made = seconds < FullFilmSeconds
                          ? runFfmpeg({"-i", full, "-t", QString::number(seconds), "-c", "copy",
                                       "-f", "mp4", partial})
                          : makeFullFilm(partial);
    // `path` was removed above because QFile::rename does not overwrite an existing file. On any
    // failure the partial file is removed.
    if (!made || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return false;
    }
    ::sync();
    return true;
}

int runCount()
{
    bool given = false;
    const int runs = qEnvironmentVariableIntValue("BRISANE_BENCH_RUNS", &given);
    // An unset, non-numeric, zero or negative value gives 3.
    return given && runs > 0 ? runs : 3;
}

int medianIndex(const QList<double>& values)
{
    QList<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted rather than the values, so the caller gets back which run was the median.
    // For {5, 3, 9, 4}, the order is [1, 3, 0, 2] and (4−1)/2 = 1 picks index 3, the value 4.
    std::sort(order.begin(), order.end(),
              [&values](int a, int b) { return values[a] < values[b]; });
    return order.isEmpty() ? -1 : order[(order.size() - 1) / 2];
}

double timeFfmpegDvd(const QString& clip, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    // The elapsed time includes starting ffmpeg.
    if (!runFfmpeg({"-i", clip, "-target", "pal-dvd", "-aspect", "16:9", "-ac", "2", out})) {
        return -1.0;
    }
    return timer.elapsed() / 1000.0;
}

LMFFMovieFileOutputFormat palWideFormat()
{
    LMFFMovieFileOutputFormat format;
    // The defaults fill every field that is not set below.
    lm_get_default_movie_file_ouput_format(&format);
    format.width = 720;
    format.height = 576;
    // The codec ids are looked up by name, and the results are not checked.
    format.video_codec = lm_get_codec_id_by_name("mpeg2");
    format.video_bitrate = 6000000;
    format.framerate = 25;
    format.frameTime = 1;
    format.aspect = 16.0f / 9.0f;
    format.sample_rate = 48000;
    format.audio_codec = lm_get_codec_id_by_name("ac3");
    format.audio_bitrate = 448000;
    return format;
}

double writtenLength(const QString& path)
{
    const QList<LMMedia::Ptr> medias = LMMediaSource::mediaWithPath(path)->createMedias();
    // Only the first media's duration counts; no media gives 0.
    return medias.isEmpty() ? 0.0 : lm_ff_time_to_double(medias.first()->duration());
}

double videoBitrate(const QString& path)
{
    QProcess probe;
    // Each output line is "pts_time,size" for one packet of the first video stream.
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "packet=pts_time,size", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(-1) || probe.exitCode() != 0) {
        return 0.0;
    }
    double first = 0.0;
    double last = 0.0;
    double bytes = 0.0;
    qint64 packets = 0;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        bool timed = false;
        // Empty lines and packets whose time does not parse as a number (for example "N/A") are
        // skipped.
        const double time = fields.value(0).toDouble(&timed);
        if (fields.size() < 2 || !timed) {
            continue;
        }
        // Packets come in decode order, which can differ from presentation order, so first and
        // last are tracked as the minimum and maximum.
        first = packets == 0 ? time : qMin(first, time);
        last = packets == 0 ? time : qMax(last, time);
        bytes += fields.value(1).toDouble();
        ++packets;
    }
    // Fewer than two timed packets, or no span between them, gives 0 instead of a division by
    // zero.
    if (packets < 2 || last <= first) {
        return 0.0;
    }
    // The span of n frames is n frame times: the last one lasts too.
    const double span = (last - first) * packets / (packets - 1);
    // For 25 packets from 0 to 0.96 s, the span is 0.96·25/24 = 1 s, so 100000 bytes give 800000
    // bit/s.
    return bytes * 8.0 / span;
}

namespace {

// ffmpeg comparing its input `source` (a path, or "pipe:0" for its standard
// input) with `clip` through `reference`; not started.
void preparePsnr(QProcess& process, const QString& source, const QString& clip,
                 const QString& reference)
{
    process.setProgram("ffmpeg");
    // Both streams restart at PTS 0, so frames pair from their first ones. The reference filters
    // apply to the clip alone. "shortest=1" stops at the end of the shorter stream, and "-f null"
    // discards the output. Standard error is not forwarded, so psnrOf can read it.
    process.setArguments({"-hide_banner", "-nostats", "-i", source, "-i", clip, "-lavfi",
                          QString("[0:v]setpts=PTS-STARTPTS[ours];[1:v]%1,setpts=PTS-STARTPTS[ref];"
                                  "[ours][ref]psnr=shortest=1")
                              .arg(reference),
                          "-f", "null", "-"});
}

// The average PSNR that a finished run of preparePsnr printed.
double psnrOf(QProcess& process)
{
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return -1.0;
    }
    const QString log = QString::fromUtf8(process.readAllStandardError());
    // The first "average:" in the log is taken. "inf" means identical pictures and is reported as
    // 99 dB.
    const QRegularExpressionMatch match = QRegularExpression("average:([0-9.]+|inf)").match(log);
    if (!match.hasMatch()) {
        return -1.0;
    }
    return match.captured(1) == "inf" ? 99.0 : match.captured(1).toDouble();
}

}  // namespace

double psnr(const QString& path, const QString& clip, const QString& reference)
{
    QProcess process;
    preparePsnr(process, path, clip, reference);
    process.start();
    if (!process.waitForFinished(-1)) {
        return -1.0;
    }
    return psnrOf(process);
}

double discTitlePsnr(const QString& disc, const QString& clip, const QString& reference)
{
    // DVDOpen takes an image file or a DVD folder. Title set 1's VOBs are then read as one file.
    dvd_reader_t* dvd = DVDOpen(QFile::encodeName(disc).constData());
    dvd_file_t* title = dvd ? DVDOpenFile(dvd, 1, DVD_READ_TITLE_VOBS) : nullptr;
    // The size is counted in logical blocks of DVD_VIDEO_LB_LEN bytes.
    const ssize_t blocks = title ? DVDFileSize(title) : -1;
    QProcess process;
    preparePsnr(process, "pipe:0", clip, reference);
    process.start();
    // When nothing could be opened, the loop is skipped. ffmpeg still ends once its input is
    // closed, and the result is −1.
    bool fed = blocks > 0 && process.waitForStarted(-1);
    // In steps of 1 MiB, each one taken by ffmpeg before the next is read.
    constexpr int step = 512;
    std::vector<unsigned char> buffer(step * DVD_VIDEO_LB_LEN);
    for (ssize_t at = 0; fed && at < blocks; at += step) {
        // The last step is shorter: 1300 blocks are read as 512, 512 and 276.
        const ssize_t count = std::min<ssize_t>(step, blocks - at);
        const ssize_t read = DVDReadBlocks(title, static_cast<int>(at), count, buffer.data());
        fed = read == count && process.write(reinterpret_cast<const char*>(buffer.data()),
                                             read * DVD_VIDEO_LB_LEN) == read * DVD_VIDEO_LB_LEN;
        // Waiting until QProcess has handed every byte to the pipe keeps at most about one step in
        // its write buffer, rather than the whole title.
        while (fed && process.bytesToWrite() > 0) {
            fed = process.waitForBytesWritten(-1);
        }
    }
    if (title) {
        DVDCloseFile(title);
    }
    if (dvd) {
        DVDClose(dvd);
    }
    // Closing standard input gives ffmpeg the end of its input; without this, the wait below would
    // not return.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || !fed) {
        return -1.0;
    }
    return psnrOf(process);
}

qint64 bytesOnDisk(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        struct stat status {};
        // lstat does not follow links, and only regular files count, not directories.
        if (::lstat(QFile::encodeName(entries.next()).constData(), &status) == 0 &&
            S_ISREG(status.st_mode)) {
            // st_blocks is counted in 512-byte units, so this is the space allocated on disk, not
            // the file's length.
            bytes += static_cast<qint64>(status.st_blocks) * 512;
        }
    }
    return bytes;
}

struct FolderMeter::Impl {
    QString folder;
    std::atomic<bool> stopping{false};
    // The sampler is the only thread that writes `peak`. stop() reads it after the join.
    std::atomic<qint64> peak{0};
    std::thread sampler;
};

FolderMeter::FolderMeter(const QString& folder) : d(new Impl)
{
    d->folder = folder;
    d->sampler = std::thread([this] {
        while (!d->stopping) {
            // The load and the store are separate steps, which is enough because only this thread
            // writes `peak`.
            d->peak = std::max(d->peak.load(), bytesOnDisk(d->folder));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

FolderMeter::~FolderMeter()
{
    stop();
    delete d;
}

qint64 FolderMeter::stop()
{
    // After the first stop() the thread is no longer joinable, so later calls, including the
    // destructor's, only return the peak.
    if (d->sampler.joinable()) {
        d->stopping = true;
        d->sampler.join();
    }
    return d->peak;
}

void resetPeakMemory()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) {
        // Writing "5" to clear_refs resets VmHWM to the current resident size. If the file cannot
        // be opened, the peak covers the whole life of the process.
        clear.write("5");
    }
}

double peakMemoryMiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // "VmHWM:   123456 kB" gives 123456 / 1024 ≈ 120.6 MiB.
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0.0;
}

namespace {

// Fields of /proc/<pid>/status in their own units (kB for memory).
struct Status {
    long threads = 0;
    double hwmKiB = 0.0;
};

Status readStatus(const QString& pid)
{
    Status status;
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return status;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The value is the first word after the colon.
        const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0);
        if (line.startsWith("Threads:")) {
            status.threads = value.toLong();
        } else if (line.startsWith("VmHWM:")) {
            status.hwmKiB = value.toDouble();
        }
    }
    return status;
}

// The program a process runs: empty once it has ended.
QString programOf(const QString& pid)
{
    // The target of /proc/<pid>/exe cannot be read once the process is gone.
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// The programs this process runs now (children of any of its threads).
QStringList children()
{
    QStringList pids;
    // Each thread's "children" file lists only the children that thread forked, so every task is
    // read.
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (file.open(QIODevice::ReadOnly)) {
            // simplified() collapses the whitespace; a trailing separator still leaves an empty
            // piece, which is skipped.
            for (const QByteArray& pid : file.readAll().simplified().split(' ')) {
                if (!pid.isEmpty()) {
                    pids << QString::fromLatin1(pid);
                }
            }
        }
    }
    return pids;
}

double cpuSeconds(int who)
{
    rusage usage{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for.
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

struct RoadMeter::Impl {
    bool withSelf = true;
    QElapsedTimer timer;
    double cpuStart = 0.0;
    std::atomic<bool> stopping{false};
    std::atomic<long> peakThreads{0};
    // Each child keeps its own maximum. stop() takes the largest one, not the sum.
    std::map<QString, double> childPeaks;  // by pid, only on the sampler
    // Read once at construction, to tell tool children from forks that have not yet exec'd.
    const QString selfProgram = programOf(QStringLiteral("self"));
    std::thread sampler;

    double cpuNow() const
    {
        // Without withSelf, only the programs run count.
        return (withSelf ? cpuSeconds(RUSAGE_SELF) : 0.0) + cpuSeconds(RUSAGE_CHILDREN);
    }

    void sample()
    {
        const Status self = readStatus("self");
        // The thread count of this process minus one leaves out the sampler itself.
        long threads = withSelf ? self.threads - 1 : 0;  // not the sampler
        for (const QString& pid : children()) {
            // A child between its fork and its exec still shows this
            // process's memory as its own: it is not the tool's. Its name
            // does not tell (it is that of the thread that forked it); its
            // program does, read before its memory so that an exec between
            // the two reads cannot pass ours for the tool's.
            const bool tool = programOf(pid) != selfProgram;
            const Status child = readStatus(pid);
            threads += child.threads;
            if (tool) {
                double& peak = childPeaks[pid];
                peak = std::max(peak, child.hwmKiB);
            }
        }
        peakThreads = std::max(peakThreads.load(), threads);
    }
};

RoadMeter::RoadMeter(bool withSelf) : d(new Impl)
{
    d->withSelf = withSelf;
    // The peak is reset before the CPU baseline and the timer, so all three cover the same road.
    resetPeakMemory();
    d->cpuStart = d->cpuNow();
    d->timer.start();
    d->sampler = std::thread([this] {
        while (!d->stopping) {
            d->sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

RoadMeter::~RoadMeter()
{
    stop();
    delete d;
}

Usage RoadMeter::stop()
{
    Usage usage;
    // Wall time is read before the join, so the sampler's last sleep of up to 20 ms is not
    // counted.
    usage.wallSeconds = d->timer.elapsed() / 1000.0;
    if (d->sampler.joinable()) {
        d->stopping = true;
        d->sampler.join();
    }
    // CPU time is read after the join, and includes children waited for meanwhile.
    usage.cpuSeconds = d->cpuNow() - d->cpuStart;
    double childPeak = 0.0;
    for (const auto& [pid, peak] : d->childPeaks) {
        childPeak = std::max(childPeak, peak);
    }
    usage.ownPeakMiB = d->withSelf ? peakMemoryMiB() : 0.0;
    // For example, an own peak of 300 MiB and child peaks of 204800 KiB and 102400 KiB give 300 +
    // 200 = 500 MiB.
    usage.peakMiB = usage.ownPeakMiB + childPeak / 1024.0;
    usage.peakThreads = d->peakThreads;
    return usage;
}

QString loadAverage()
{
    QFile file("/proc/loadavg");
    // Only the first three fields are kept: the 1, 5 and 15 minute averages.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2)
                                          : QStringLiteral("unknown");
}

QString describe(const Usage& usage)
{
    // Wall time is shown to two decimals, CPU time to one, and memory in whole MiB.
    return QStringLiteral("wall %1 s, CPU %2 s, peak %3 MiB, %4 threads")
        .arg(usage.wallSeconds, 0, 'f', 2)
        .arg(usage.cpuSeconds, 0, 'f', 1)
        .arg(usage.peakMiB, 0, 'f', 0)
        .arg(usage.peakThreads);
}

}  // namespace bench
