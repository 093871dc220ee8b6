/*
 * Recognizes DVDs given as disc images or VIDEO_TS folders and reads their title table with
 * libdvdread. isImage() looks for volume descriptor identifiers in the sectors after the first 32
 * KiB. folderRoot() finds the folder that holds VIDEO_TS.IFO, and folderProblem() checks that
 * every entry there is a regular file. open() runs these checks before giving the path to DVDOpen,
 * then lists each title of the video manager with its title set, chapters and angles. readTiming()
 * adds chapter starts and length from each title's set.
 */
#include "lumenta/LMDVD.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/BoundedFile.h"

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
}

namespace {

double seconds(const dvd_time_t& t)
{
    // Each byte holds two decimal digits, one per nibble: 0x59 gives 5 * 10 + 9 = 59.
    auto bcd = [](uint8_t v) { return (v >> 4) * 10 + (v & 0x0f); };
    // The top two bits of frame_u pick the rate: 1 means 25 fps, and any other value is taken as
    // 30000/1001.
    const double fps = ((t.frame_u & 0xc0) >> 6) == 1 ? 25.0 : 30000.0 / 1001.0;
    // For example, hour 0x01, minute 0x02, second 0x03 and frames 0x12 at 25 fps give 3600 + 120 +
    // 3 + 12/25 = 3723.48 seconds.
    return bcd(t.hour) * 3600.0 + bcd(t.minute) * 60.0 + bcd(t.second) +
           bcd(t.frame_u & 0x3f) / fps;
}

// Length and chapter start times (seconds) of a title, from its title set.
void readTiming(dvd_reader_t* reader, const title_info_t& info, Value::Dictionary& title)
{
    // When the title set cannot be opened, the title simply lacks chapterStarts and duration.
    ifo_handle_t* vts = ifoOpen(reader, info.title_set_nr);
    if (!vts) {
        return;
    }
    // vts_ttn numbers the title within its set from 1; a number out of range leaves the timing
    // out.
    if (vts->vts_ptt_srpt && vts->vts_pgcit && info.vts_ttn >= 1 &&
        info.vts_ttn <= vts->vts_ptt_srpt->nr_of_srpts) {
        const ttu_t& ttu = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
        Value::Array starts;
        double length = 0.0;
        for (int i = 0; i < ttu.nr_of_ptts; ++i) {
            const int pgcn = ttu.ptt[i].pgcn;
            const int pgn = ttu.ptt[i].pgn;
            // Chapters whose program chain or program is out of range are skipped, so
            // chapterStarts can hold fewer entries than chapters.
            if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp) {
                continue;
            }
            const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
            if (!pgc || pgn < 1 || pgn > pgc->nr_of_programs) {
                continue;
            }
            // program_map holds cell numbers from 1: an entry of 3 gives firstCell 2, so cells 0
            // and 1 are summed, and the start is counted from the beginning of the chapter's
            // program chain.
            const int firstCell = pgc->program_map[pgn - 1] - 1;
            double start = 0.0;
            for (int c = 0; c < firstCell && c < pgc->nr_of_cells; ++c) {
                start += seconds(pgc->cell_playback[c].playback_time);
            }
            starts << Value(start);
            // The duration ends up as the playback time of the last usable chapter's program
            // chain, and stays 0 when there is none.
            length = seconds(pgc->playback_time);
        }
        title.insert(QStringLiteral("chapterStarts"), Value(starts));
        title.insert(QStringLiteral("duration"), length);
    }
    ifoClose(vts);
}

// Where a disc's volume descriptors start, and how many sectors of them
// are looked at: ISO 9660's (primary, supplementary, terminator) and
// UDF's recognition sequence after them.
constexpr qint64 SectorBytes = 2048;
// Sector 16, byte 32768; the 16 sectors looked at end at byte 65536.
constexpr qint64 FirstDescriptor = 16 * SectorBytes;
constexpr int DescriptorSectors = 16;

bool isDescriptor(const char* sector)
{
    for (const char* id : {"CD001", "BEA01", "NSR02", "NSR03"}) {
        // The identifier sits at byte 1 of a sector, after its one type byte.
        if (std::memcmp(sector + 1, id, 5) == 0) {
            return true;
        }
    }
    return false;
}

// The name VIDEO_TS.IFO in the folder `dir`, in either case a disc's
// files come in; empty when it holds neither.
QString videoTsIfo(const QDir& dir)
{
    for (const char* name : {"VIDEO_TS.IFO", "video_ts.ifo"}) {
        // Whatever it is: one that is no file is told by folderProblem().
        if (QFileInfo::exists(dir.filePath(QLatin1String(name)))) {
            return dir.filePath(QLatin1String(name));
        }
    }
    return {};
}

}  // namespace

bool LMDVD::isImage(const QString& path)
{
    if (!BoundedFile::isRegularFile(path)) {
        return false;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    QByteArray sectors(DescriptorSectors * SectorBytes, '\0');
    const ssize_t got = ::pread(fd, sectors.data(), size_t(sectors.size()), FirstDescriptor);
    ::close(fd);
    // Only whole sectors that were read are checked: a short file yields fewer, and a failed read
    // (-1) checks none.
    for (qint64 at = 0; at + SectorBytes <= got; at += SectorBytes) {
        if (isDescriptor(sectors.constData() + at)) {
            return true;
        }
    }
    return false;
}

QString LMDVD::folderRoot(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        return {};
    }
    const QDir root(info.filePath());
    // The given folder itself when it holds the IFO, otherwise a VIDEO_TS or video_ts folder
    // inside it; the folder returned is the one that holds the IFO.
    if (!videoTsIfo(root).isEmpty()) {
        return info.filePath();
    }
    for (const char* name : {"VIDEO_TS", "video_ts"}) {
        const QDir sub(root.filePath(QLatin1String(name)));
        if (!videoTsIfo(sub).isEmpty()) {
            return sub.path();
        }
    }
    return {};
}

QString LMDVD::folderProblem(const QString& path)
{
    const QString holder = folderRoot(path);
    if (holder.isEmpty()) {
        return {};
    }
    const QDir videoTs(holder);
    // Hidden and system entries are included, and sorting by name makes the entry reported the
    // first failing one in name order.
    const QStringList names = videoTs.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        QString error;
        if (!BoundedFile::isRegularFile(videoTs.filePath(name), &error)) {
            return QStringLiteral("%1 in the DVD folder cannot be read: %2")
                .arg(videoTs.filePath(name), error);
        }
    }
    return {};
}

LMDVD::Ptr LMDVD::open(const QString& path)
{
    // libdvdread is not asked about paths that cannot hold a disc (its
    // failure path leaks).
    const QFileInfo info(path);
    const bool folder = !folderRoot(path).isEmpty();
    if (!folder && !info.isFile()) {
        qWarning().noquote() << "Lumenta: no DVD at" << path;
        return nullptr;
    }
    // This check runs before DVDOpen, so a folder holding an entry that is not a regular file is
    // refused before libdvdread reads it.
    if (const QString problem = folderProblem(path); !problem.isEmpty()) {
        qWarning().noquote() << "Lumenta:" << problem;
        return nullptr;
    }
    const QByteArray name = QFile::encodeName(path);
    dvd_reader_t* reader = DVDOpen(name.constData());
    if (!reader) {
        qWarning().noquote() << "Lumenta: no DVD at" << path;
        return nullptr;
    }
    // Title set 0 is the video manager, whose title table lists every title of the disc.
    ifo_handle_t* vmg = ifoOpen(reader, 0);
    if (!vmg || !vmg->tt_srpt) {
        qWarning().noquote() << "Lumenta: no readable VIDEO_TS.IFO at" << path;
        if (vmg) {
            ifoClose(vmg);
        }
        DVDClose(reader);
        return nullptr;
    }
    auto dvd = Ptr(new LMDVD);
    const tt_srpt_t* titles = vmg->tt_srpt;
    // Titles are numbered from 1 in table order; each dictionary gains chapterStarts and duration
    // only when readTiming() can read them.
    for (int i = 0; i < titles->nr_of_srpts; ++i) {
        const title_info_t& info = titles->title[i];
        Value::Dictionary title;
        title.insert(QStringLiteral("title"), i + 1);
        title.insert(QStringLiteral("titleSet"), static_cast<int>(info.title_set_nr));
        title.insert(QStringLiteral("chapters"), static_cast<int>(info.nr_of_ptts));
        title.insert(QStringLiteral("angles"), static_cast<int>(info.nr_of_angles));
        readTiming(reader, info, title);
        dvd->m_titles.append(Value(title));
    }
    ifoClose(vmg);
    // The reader and the manager's IFO are closed before returning; the LMDVD keeps only the title
    // dictionaries.
    DVDClose(reader);
    return dvd;
}
