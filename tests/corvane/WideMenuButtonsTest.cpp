// Giving 16:9 menus authored as 4:3 their shape back, on streams and
// information files made here: one button group for every wide display
// mode, the 16:9 code in a sequence header even where its start code is
// split between two packets, and a clear answer for files that are not as
// dvdauthor writes them (nothing is taken for done).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "corvane/DVDWideMenuButtons.h"

namespace {

constexpr int sectorSize = 2048;

// An MPEG-2 pack header (no stuffing) at the start of a sector.
QByteArray packHeader()
{
    QByteArray header(14, '\0');
    header[2] = 1;
    header[3] = char(0xba);
    header[4] = 0x44;
    return header;
}

// A navigation pack whose highlight has one 4:3 button group.
QByteArray navigationPack(bool withButtons)
{
    QByteArray sector = packHeader();
    sector.resize(sectorSize, '\0');
    const char pci[] = {0, 0, 1, char(0xbf), 0x03, char(0xd4), 0};
    const char dsi[] = {0, 0, 1, char(0xbf), 0x03, char(0xfa), 1};
    sector.replace(0x26, 7, pci, 7);
    sector.replace(0x400, 7, dsi, 7);
    if (withButtons) {
        sector[0x8e] = 1;     // highlight status: new
        sector[0x9b] = 0x10;  // one group, display type 4:3
        sector[0x9e] = 13;
    }
    return sector;
}

// A video pack whose PES payload is `payload`, padded to a sector.
QByteArray videoPack(const QByteArray& payload)
{
    QByteArray sector = packHeader();
    const int length = 3 + int(payload.size());
    sector += QByteArray::fromHex("000001e0");
    sector += char(length >> 8);
    sector += char(length & 0xff);
    sector += QByteArray::fromHex("810000");  // no header data
    sector += payload;
    const int padding = sectorSize - int(sector.size()) - 6;
    sector += QByteArray::fromHex("000001be");
    sector += char(padding >> 8);
    sector += char(padding & 0xff);
    sector += QByteArray(padding, char(0xff));
    return sector;
}

bool write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A title set's information file whose menus are `attributes`.
QByteArray informationFile(unsigned char attributes)
{
    QByteArray file("DVDVIDEO-VTS");
    file.resize(0x800, '\0');
    file[0x100] = char(attributes);
    return file;
}

TEST(WideMenuButtons, MarksGroupsAndSequenceHeadersAcrossPackets)
{
    const QTemporaryDir dir = testsupport::makeTempDir();
    const QString vob = dir.path() + "/VTS_01_0.VOB";
    // A sequence header whose start code ends one packet and whose aspect
    // code (2, 4:3) lies in the next; then one wholly inside a packet.
    const QByteArray first = QByteArray(100, '\x11') + QByteArray::fromHex("000001");
    const QByteArray second = QByteArray::fromHex("b32d024023") + QByteArray(50, '\x22') +
                              QByteArray::fromHex("000001b32d024023");
    ASSERT_TRUE(write(
        vob, navigationPack(true) + videoPack(first) + videoPack(second) + navigationPack(false)));

    EXPECT_EQ(DVDWideMenuButtons::markMenuStream(vob), "");
    const QByteArray marked = read(vob);
    ASSERT_EQ(marked.size(), 4 * sectorSize);
    EXPECT_EQ(quint8(marked[0x9b]), 0x17) << "one group for wide, letterbox and pan-scan";
    EXPECT_EQ(quint8(marked[0x9c]), 0x00);
    EXPECT_EQ(quint8(marked[0x9e]), 13) << "the buttons stay";
    EXPECT_EQ(quint8(marked[3 * sectorSize + 0x9b]), 0x00) << "a pack without buttons stays";
    const QByteArray video = marked.mid(2 * sectorSize);
    const qsizetype split = video.indexOf(QByteArray::fromHex("2d02"));
    ASSERT_GT(split, 0);
    EXPECT_EQ(quint8(video[split + 3]), 0x33) << "16:9 behind a split start code";
    const qsizetype whole = video.indexOf(QByteArray::fromHex("000001b32d02"));
    ASSERT_GT(whole, 0);
    EXPECT_EQ(quint8(video[whole + 7]), 0x33) << "16:9 in a whole header";
}

TEST(WideMenuButtons, InformationFilesGetWideMenusWithEveryDisplayMode)
{
    const QTemporaryDir dir = testsupport::makeTempDir();
    const QString ifo = dir.path() + "/VTS_01_0.IFO";
    // MPEG-2, PAL, 4:3, no display modes (as dvdauthor writes 4:3 menus).
    ASSERT_TRUE(write(ifo, informationFile(0x53)));
    EXPECT_EQ(DVDWideMenuButtons::markInformationFile(ifo), "");
    const QByteArray marked = read(ifo);
    EXPECT_EQ(quint8(marked[0x100]), 0x5c);
    EXPECT_EQ(marked.size(), 0x800);
}

TEST(WideMenuButtons, FilesNotAsDvdauthorWritesThemAreRefused)
{
    const QTemporaryDir dir = testsupport::makeTempDir();
    const struct {
        const char* what;
        QByteArray ifo;  // empty: missing
        QByteArray vob;  // empty: missing
        const char* answer;
    } rows[] = {
        {"no information file", {}, navigationPack(true), "Cannot open"},
        {"not an information file", QByteArray(0x800, 'x'), navigationPack(true),
         "is not a title set's information file"},
        {"menus already 16:9", informationFile(0x5c), navigationPack(true), "are not 4:3"},
        {"no menu stream", informationFile(0x53), {}, "Cannot open"},
        {"a stream of half a sector", informationFile(0x53), QByteArray(1024, '\0'),
         "is not whole sectors long"},
        {"three button groups", informationFile(0x53),
         navigationPack(true).replace(0x9b, 1, "\x31"), "has button groups 0x31"},
        {"no buttons", informationFile(0x53), navigationPack(false),
         "has no menu buttons or no sequence header"},
    };
    int n = 0;
    for (const auto& row : rows) {
        const QString folder = dir.path() + QString("/case%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!row.ifo.isEmpty()) {
            ASSERT_TRUE(write(folder + "/VTS_01_0.IFO", row.ifo));
            ASSERT_TRUE(write(folder + "/VTS_01_0.BUP", row.ifo));
        }
        if (!row.vob.isEmpty()) {
            ASSERT_TRUE(write(folder + "/VTS_01_0.VOB", row.vob));
        }
        const QString answer = DVDWideMenuButtons::markMenusWide(folder);
        EXPECT_TRUE(answer.contains(row.answer)) << row.what << ": " << qPrintable(answer);
    }
}

}  // namespace
