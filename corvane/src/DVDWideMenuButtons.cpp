/*
 * Widens the 4:3 menus of the first title set of a DVD-Video folder to 16:9 in place, so that
 * their buttons may use the wide display types. authorsMenusNarrow decides whether a disc needs
 * this. markMenusWide then patches the menu video attributes in VTS_01_0.IFO and its backup, then
 * VTS_01_0.VOB. For the stream, MenuStreamMarker walks each sector. It rewrites the button group
 * byte of each highlighted navigation pack and the aspect code of each MPEG-2 sequence header,
 * counting both. Each step returns an empty string on success, or a message that stops the steps
 * after it.
 */
#include "corvane/DVDWideMenuButtons.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "corvane/DVDFormatLimits.h"
#include "corvane/DVDLibrary.h"

namespace {

constexpr qint64 sectorSize = 2048;
// Chunks of 512 sectors (1 MiB) are read, patched in memory and written back whole.
constexpr qint64 sectorsPerChunk = 512;

// The video attributes of the title set's menus in its information file: two
// bits each of MPEG version, TV system, aspect ratio (0 4:3, 3 16:9) and the
// display modes allowed on a 4:3 set (0 pan-scan and letterbox, 3 none).
constexpr qint64 menuVideoAttributes = 0x100;
constexpr unsigned char aspectBits = 0x0c;
constexpr unsigned char wideAspect = 0x0c;
constexpr unsigned char displayModeBits = 0x03;

// Offsets in a navigation pack: its two private stream 2 packets, the
// highlight status and the button groups of the highlight information.
constexpr int pciPacket = 0x26;
constexpr int dsiPacket = 0x400;
constexpr int highlightStatus = 0x8d;
constexpr int buttonGroups = 0x9b;
// One button group (the two bits above the first display type) whose display
// type is wide, letterbox and pan-scan (bits 1, 2, 4); the other two unused.
constexpr unsigned char oneGroup = 0x10;
constexpr unsigned char groupCountBits = 0x30;
constexpr unsigned char firstDisplayTypeBits = 0x07;
constexpr unsigned char everyWideDisplay = 0x07;

// MPEG-2 aspect ratio code 16:9, in the high half of the fourth byte after a
// sequence header's start code.
constexpr quint32 sequenceHeaderCode = 0x000001b3;
constexpr unsigned char wideAspectCode = 0x30;
constexpr int aspectByteAfterCode = 4;

// `at` must have four readable bytes.
bool startsPacket(const unsigned char* at, unsigned char id)
{
    return at[0] == 0 && at[1] == 0 && at[2] == 1 && at[3] == id;
}

bool isNavigationPack(const unsigned char* sector)
{
    // The byte after each packet's 2-byte length is its first payload byte; it must be 0 in the
    // first packet and 1 in the second.
    return startsPacket(sector + pciPacket, 0xbf) && sector[pciPacket + 6] == 0 &&
           startsPacket(sector + dsiPacket, 0xbf) && sector[dsiPacket + 6] == 1;
}

// Scans the menu stream's navigation packs and the payload of its video
// packets, sector by sector, carrying the start code search across packets.
class MenuStreamMarker {
public:
    // Empty when the sector was as dvdauthor writes it.
    QString markSector(unsigned char* sector)
    {
        if (!startsPacket(sector, 0xba)) {
            return {};
        }
        if (isNavigationPack(sector)) {
            return markGroups(sector);
        }
        // The pack header is 14 bytes plus the stuffing length in the low three bits of byte 13;
        // with sector[13] at 0xf9 the first packet starts at 15.
        int at = 14 + (sector[13] & 0x07);
        // Requiring at + 9 within the sector keeps the header-length byte at at + 8 readable. A
        // length that runs past the sector is clamped, so the walk then ends at the sector's end.
        while (at + 9 <= sectorSize && sector[at] == 0 && sector[at + 1] == 0 &&
               sector[at + 2] == 1) {
            const int length = (sector[at + 4] << 8) | sector[at + 5];
            const int end = std::min<int>(at + 6 + length, sectorSize);
            if (sector[at + 3] == 0xe0) {
                // Only stream 0xe0 is scanned; its payload starts after the 9 fixed header bytes
                // plus the header data length held in byte 8.
                markVideo(sector, at + 9 + sector[at + 8], end);
            }
            at = end;
        }
        return {};
    }

    qint64 groups = 0;
    qint64 headers = 0;

private:
    QString markGroups(unsigned char* sector)
    {
        // When the two low bits of the byte after highlightStatus are zero, the pack is left
        // unchanged and not counted.
        if ((sector[highlightStatus + 1] & 0x03) == 0) {
            return {};
        }
        const unsigned char first = sector[buttonGroups];
        if ((first & groupCountBits) != oneGroup || (first & firstDisplayTypeBits) != 0) {
            return QStringLiteral("a navigation pack of the menus has button groups 0x%1")
                .arg(first, 2, 16, QLatin1Char('0'));
        }
        sector[buttonGroups] = oneGroup | everyWideDisplay;
        sector[buttonGroups + 1] = 0;
        ++groups;
        return {};
    }

    void markVideo(unsigned char* sector, int from, int end)
    {
        for (int at = from; at < end; ++at) {
            // The countdown drops before the window takes this byte. A countdown set on the start
            // code's last byte (0xb3) therefore reaches 0 on the fourth byte after it. Only the
            // high half is replaced: 0x23 becomes 0x33.
            if (m_countdown > 0 && --m_countdown == 0) {
                sector[at] = (sector[at] & 0x0f) | wideAspectCode;
                ++headers;
            }
            m_window = (m_window << 8) | sector[at];
            if (m_window == sequenceHeaderCode) {
                m_countdown = aspectByteAfterCode;
            }
        }
    }

    // All ones, so no start code matches before four real bytes have been seen. The window and
    // countdown live in the object, so a start code split across packets or sectors is still
    // found.
    quint32 m_window = 0xffffffff;
    int m_countdown = 0;
};

}  // namespace

bool DVDWideMenuButtons::authorsMenusNarrow(const DVDLibrary& dvd)
{
    // Answers false for a disc without menus or whose aspect type is not 1. Otherwise it answers
    // true as soon as one menu has more buttons than ButtonsPerGroup.
    if (dvd.aspectType() != 1 || dvd.noMenu()) {
        return false;
    }
    for (const auto& menu : dvd.menus()) {
        if (DVDFormatLimits::buttonCount(menu) > ButtonsPerGroup) {
            return true;
        }
    }
    return false;
}

QString DVDWideMenuButtons::markMenusWide(const QString& videoTs)
{
    const QDir folder(videoTs);
    // The information file and its backup get the same change; the first failure returns before
    // the stream is touched.
    for (const QString& name : {QStringLiteral("VTS_01_0.IFO"), QStringLiteral("VTS_01_0.BUP")}) {
        if (const QString problem = markInformationFile(folder.filePath(name));
            !problem.isEmpty()) {
            return problem;
        }
    }
    return markMenuStream(folder.filePath(QStringLiteral("VTS_01_0.VOB")));
}

QString DVDWideMenuButtons::markInformationFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        return QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
    }
    const QByteArray head = file.read(menuVideoAttributes + 1);
    // Needs at least 0x101 bytes, so the attribute byte at 0x100 exists, and the title set
    // signature at the start.
    if (head.size() != menuVideoAttributes + 1 || !head.startsWith("DVDVIDEO-VTS")) {
        return QStringLiteral("%1 is not a title set's information file").arg(path);
    }
    const auto attributes = static_cast<unsigned char>(head.at(menuVideoAttributes));
    if ((attributes & aspectBits) != 0) {
        return QStringLiteral("The menus in %1 are not 4:3").arg(path);
    }
    // Sets the aspect bits to 3 and clears the display mode bits, keeping the rest: 0x41 becomes
    // 0x4c.
    const char wide =
        static_cast<char>((attributes & ~(aspectBits | displayModeBits)) | wideAspect);
    if (!file.seek(menuVideoAttributes) || file.write(&wide, 1) != 1 || !file.flush()) {
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    }
    return {};
}

QString DVDWideMenuButtons::markMenuStream(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        return QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
    }
    if (file.size() % sectorSize != 0) {
        return QStringLiteral("%1 is not whole sectors long").arg(path);
    }
    MenuStreamMarker marker;
    for (qint64 offset = 0; offset < file.size(); offset += sectorSize * sectorsPerChunk) {
        if (!file.seek(offset)) {
            return QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        }
        QByteArray chunk = file.read(sectorSize * sectorsPerChunk);
        if (chunk.isEmpty() || chunk.size() % sectorSize != 0) {
            return QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        }
        auto* bytes = reinterpret_cast<unsigned char*>(chunk.data());
        // The counts before this chunk; a chunk that raised neither is not written back.
        const qint64 marked = marker.groups + marker.headers;
        for (qint64 at = 0; at < chunk.size(); at += sectorSize) {
            if (const QString problem = marker.markSector(bytes + at); !problem.isEmpty()) {
                return QStringLiteral("%1: %2").arg(path, problem);
            }
        }
        if (marker.groups + marker.headers == marked) {
            continue;
        }
        if (!file.seek(offset) || file.write(chunk) != chunk.size()) {
            return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        }
    }
    if (!file.flush()) {
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    }
    // This check follows the writes, so chunks patched so far stay on disk when it fails.
    if (marker.groups == 0 || marker.headers == 0) {
        return QStringLiteral("%1 has no menu buttons or no sequence header").arg(path);
    }
    return {};
}
