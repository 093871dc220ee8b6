// The dvdauthor description, compared character for character with documents
// written out by hand from the description's templates.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DVDLibraryTestFakes.h"
#include "corvane/DVDAuthorDocument.h"

using namespace disctest;

namespace {

// The stream line every disc made by palWideLibrary expects right after the opening of both its
// menus and its titles; each expected document splices it between its string pieces.
const QString V = R"(<video aspect="16:9" resolution="720x576" /><audio lang="en" />)";

// Makes an element whose jump object is itself and adds it to the chapter's list of linked
// elements, so the library resolves its button to that chapter: linked to the second chapter of
// the second title it becomes "jump title 2 chapter 2;".
std::shared_ptr<FakeElement> linkedElement(const std::shared_ptr<FakeChapter>& chapter)
{
    auto e = element();
    e->setJumpObject(e);
    // The list is copied, extended and set back, so an earlier link to the same chapter stays;
    // menusWithButtons links both e00 and e03 to c00 this way.
    auto elements = chapter->titles();
    elements.append(e);
    chapter->setTitles(elements);
    return e;
}

// Format 1 with aspect type 1 gives the 720x576 16:9 line V; the flags are applied last, so they
// can override anything set here.
std::shared_ptr<DVDLibrary> palWideLibrary(const QString& flags = {})
{
    auto library = std::make_shared<DVDLibrary>();
    library->setFormat(1);
    library->setAspectType(1);
    applyFlags(*library, flags);
    return library;
}

TEST(AuthorContent, menusWithButtons)
{
    // Two pages, two titles; page 0 has a static element at position 2.
    auto c00 = chapter(1.5), c01 = chapter(1.5), c10 = chapter(1.0), c11 = chapter(2.0);
    auto T0 = title({c00, c01});
    auto T1 = title({c10, c11});
    // e00 and e03 share c00, so two buttons carry the same command; e01 leads to the first chapter
    // of the second title.
    auto e00 = linkedElement(c00), e01 = linkedElement(c10), e03 = linkedElement(c00);
    auto e10 = linkedElement(c11);
    // Button names come from page and item index, so the static element at index 2 leaves a gap
    // (b00, b01, b03, b04), and the bound in the pre is the button count 4, not the highest index.
    auto P0 = page({e00, e01, staticElement(), e03, element()});
    auto P1 = page({e10, element(P0), element(P0)});
    // The jump is set once P1 exists; P1 is the second entry of setMenus, so b04 reads "jump menu
    // 2;".
    P0->items().at(4)->setJump(P1);
    // With menuLoop each page's post jumps back to its own menu number.
    auto library = palWideLibrary("menuLoop");
    library->setMenus({P0, P1});
    library->setTitles({T0, T1});

    // Each page's pre stores its page number in g1, which the root reads to return to that page,
    // falling back to menu 1 for 0 or a number past the last page. Cells start at the running sum
    // of chapter lengths and only a chapter followed by another has an end: 1.5 then 1.5 gives
    // 00:00:00.00 to 00:00:01.50, then an open cell from 00:00:01.50.
    const QString expected =
        "<dvdauthor>\n"
        "<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; jump titleset 1 menu entry root;</fpc></vmgm>\n"
        "<titleset><menus>\n" +
        V +
        "<pgc><pre>g1=1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt 4 ) "
        "g3=1;g3=g3*1024;button=g3; </pre><vob file=\"menu0.dvd\" />"
        "<button name=\"b00\"> g4=0;jump title 1 chapter 1; </button>"
        "<button name=\"b01\"> g4=0;jump title 2 chapter 1; </button>"
        "<button name=\"b03\"> g4=0;jump title 1 chapter 1; </button>"
        "<button name=\"b04\"> g4=0;jump menu 2; </button><post>jump menu 1;</post></pgc>\n"
        "<pgc><pre>g1=2;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt 3 ) "
        "g3=1;g3=g3*1024;button=g3; </pre><vob file=\"menu1.dvd\" />"
        "<button name=\"b10\"> g4=0;jump title 2 chapter 2; </button>"
        "<button name=\"b11\"> g4=0;jump menu 1; </button>"
        "<button name=\"b12\"> g4=0;jump menu 1; </button><post>jump menu 2;</post></pgc>\n"
        "<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) g3=0;"
        "if (g1 == 1) jump menu 1;if (g1 == 2) jump menu 2;if (g1 == 0 || g1 > 2) jump menu 1;"
        "</pre></pgc>\n"
        "\n</menus><titles>\n" +
        V +
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title0.dvd\" >"
        "<cell start=\"00:00:00.00\" end=\"00:00:01.50\" chapter=\"yes\">g3=0;</cell>"
        "<cell start=\"00:00:01.50\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;g2=1;call menu entry root;</post></pgc>\n"
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title1.dvd\" >"
        "<cell start=\"00:00:00.00\" end=\"00:00:01.00\" chapter=\"yes\">g3=0;</cell>"
        "<cell start=\"00:00:01.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;g2=1;call menu entry root;</post></pgc>\n"
        "\n</titles></titleset>\n"
        "</dvdauthor>";
    EXPECT_EQ(library->authorContent(), expected);
}

TEST(AuthorContent, noMenu)
{
    // NTSC 4:3; the page is left out and the chain does not apply.
    auto T0 = title({chapter(2.5)});
    // A lone chapter gets only a start time, so its 3725.129 s length never appears in the cells.
    auto T1 = title({chapter(3725.129)});
    // A default library yields the NTSC 4:3 line v below instead of V.
    DVDLibrary library;
    applyFlags(library, "noMenu,autoPlayVideos=-1");
    // With noMenu the page is left out of the output and the root's pre jumps straight to title 1.
    library.setMenus({page({element(T0)})});
    library.setTitles({T0, T1});

    const QString v = R"(<video aspect="4:3" resolution="720x480" /><audio lang="en" />)";
    // Each title's post jumps to the next title's first chapter and the last wraps to title 1,
    // without the g4 test that autoPlayChain shows.
    const QString expected =
        "<dvdauthor>\n"
        "<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; jump titleset 1 menu entry root;</fpc></vmgm>\n"
        "<titleset><menus>\n" +
        v +
        "<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) g3=0;jump title 1;"
        "</pre></pgc>\n"
        "\n</menus><titles>\n" +
        v +
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title0.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;jump title 2 chapter 1;</post></pgc>\n"
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title1.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;jump title 1 chapter 1;</post></pgc>\n"
        "\n</titles></titleset>\n"
        "</dvdauthor>";
    EXPECT_EQ(library.authorContent(), expected);
}

TEST(AuthorContent, playFirstTitle)
{
    auto c0 = chapter(1.0);
    auto T0 = title({c0});
    auto T1 = title({chapter(2.0)});
    // playFirstTitle makes the first-play code set g4 and jump to title 1 instead of the root
    // menu; playTitleSequence sends the first title on to title 2 chapter 1, while the last title
    // returns to the root.
    auto library = palWideLibrary("playFirstTitle,playTitleSequence");
    library->setMenus({page({linkedElement(c0)})});
    library->setTitles({T0, T1});

    const QString expected =
        "<dvdauthor>\n"
        "<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; g4=1;jump title 1;</fpc></vmgm>\n"
        "<titleset><menus>\n" +
        V +
        "<pgc><pre>g1=1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt 1 ) "
        "g3=1;g3=g3*1024;button=g3; </pre><vob file=\"menu0.dvd\" />"
        "<button name=\"b00\"> g4=0;jump title 1 chapter 1; </button>"
        "<post>jump menu 1;</post></pgc>\n"
        "<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) g3=0;"
        "if (g1 == 1) jump menu 1;if (g1 == 0 || g1 > 1) jump menu 1;</pre></pgc>\n"
        "\n</menus><titles>\n" +
        V +
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title0.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;jump title 2 chapter 1;</post></pgc>\n"
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title1.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;g2=1;call menu entry root;</post></pgc>\n"
        "\n</titles></titleset>\n"
        "</dvdauthor>";
    EXPECT_EQ(library->authorContent(), expected);
}

// A warning title first: played once, then the root menu.
std::shared_ptr<DVDLibrary> warningDisc(const QString& flags, bool warningFirst = true)
{
    auto c0 = chapter(1.0);
    // The second argument marks the warning title: its pgc has no pre, and its post sets g5 to the
    // value every other pre tests for.
    auto W = title({chapter(2.0)}, true);
    auto T0 = title({c0});
    auto library = palWideLibrary(flags);
    // The button links c0, whose title is second when the warning comes first, so it reads "jump
    // title 2 chapter 1;".
    library->setMenus({page({linkedElement(c0)})});
    // QList<ObjectPtr> is spelled out on both branches so the conditional has a single type.
    library->setTitles(warningFirst ? QList<ObjectPtr>{W, T0} : QList<ObjectPtr>{T0, W});
    return library;
}

TEST(AuthorContent, warningTitle)
{
    // Until g5 holds the warning's value, the root and the normal title jump to title 1, the
    // warning, whose post sets g5 and then calls the root.
    const QString expected =
        "<dvdauthor>\n"
        "<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; jump titleset 1 menu entry root;</fpc></vmgm>\n"
        "<titleset><menus>\n" +
        V +
        "<pgc><pre>g1=1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt 1 ) "
        "g3=1;g3=g3*1024;button=g3; </pre><vob file=\"menu0.dvd\" />"
        "<button name=\"b00\"> g4=0;jump title 2 chapter 1; </button>"
        "<post>jump menu 1;</post></pgc>\n"
        "<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) jump title 1;"
        "if (g1 == 1) jump menu 1;if (g1 == 0 || g1 > 1) jump menu 1;</pre></pgc>\n"
        "\n</menus><titles>\n" +
        V +
        "<pgc><vob file=\"title0.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g5=93; call menu entry root;</post></pgc>\n"
        "<pgc><pre> if (g5 != 93) jump title 1; </pre><vob file=\"title1.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;g2=1;call menu entry root;</post></pgc>\n"
        "\n</titles></titleset>\n"
        "</dvdauthor>";
    EXPECT_EQ(warningDisc("menuLoop")->authorContent(), expected);
}

TEST(AuthorContent, warningTitleFirstNeverReplaysItself)
{
    // With the warning clip as title 1, every literal "jump title 1;" of the
    // start, the warning end and a root without pages names title 2 instead.
    const QString played = warningDisc("playFirstTitle")->authorContent();
    // The first play skips past the warning to title 2.
    EXPECT_TRUE(played.contains("g5=0; g4=1;jump title 2;</fpc>"));
    // With playFirstTitle the warning's post goes on to the first normal title instead of calling
    // the root.
    EXPECT_TRUE(played.contains("<post>g5=93; jump title 2;</post>"));
    EXPECT_FALSE(played.contains("g4=1;jump title 1;"));
    EXPECT_FALSE(played.contains("g5=93; jump title 1;"));

    const QString noMenu = warningDisc("noMenu")->authorContent();
    // Without menus the root still checks g5 for the warning first, then plays title 2.
    EXPECT_TRUE(noMenu.contains("if (g5 != 93) jump title 1;jump title 2;</pre></pgc>\n"));
}

TEST(AuthorContent, warningTitleAfterANormalTitleKeepsTitleOne)
{
    // With the warning second, the normal title keeps number 1 and the guards name title 2.
    const QString played = warningDisc("playFirstTitle", false)->authorContent();
    EXPECT_TRUE(played.contains("g5=0; g4=1;jump title 1;</fpc>"));
    EXPECT_TRUE(played.contains("<post>g5=93; jump title 1;</post>"));
    EXPECT_TRUE(
        played.contains("<pgc><pre> if (g5 != 93) jump title 2; </pre>"
                        "<vob file=\"title0.dvd\" >"));
    const QString noMenu = warningDisc("noMenu", false)->authorContent();
    EXPECT_TRUE(noMenu.contains("if (g5 != 93) jump title 2;jump title 1;</pre></pgc>\n"));
}

TEST(AuthorContent, autoPlayChain)
{
    auto c0 = chapter(1.0);
    // autoPlayVideos=2 puts the first two titles in the chain.
    auto library = palWideLibrary("menuLoop,autoPlayVideos=2");
    library->setMenus({page({linkedElement(c0)})});
    // c0 is both the button's chapter and the first title's only chapter.
    library->setTitles({title({c0}), title({chapter(1.0)}), title({chapter(1.0)})});

    // While g4 is above 0 the first title goes on to title 2; title 2 ends the chain, so both of
    // its branches call the root, and title 3, outside the chain, keeps the plain post.
    const QString titles =
        "\n</menus><titles>\n" + V +
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title0.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>if ( g4 gt 0 ){jump title 2 chapter 1;}else{g2=1;call menu entry root;}</post>"
        "</pgc>\n"
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title1.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>if ( g4 gt 0 ){g2=1;call menu entry root;}else{g2=1;call menu entry root;}</post>"
        "</pgc>\n"
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title2.dvd\" >"
        "<cell start=\"00:00:00.00\" chapter=\"yes\">g3=0;</cell></vob>"
        "<post>g4=0;g2=1;call menu entry root;</post></pgc>\n"
        "\n</titles></titleset>\n"
        "</dvdauthor>";
    // The whole document is printed on failure.
    EXPECT_TRUE(library->authorContent().endsWith(titles)) << qPrintable(library->authorContent());

    // A negative count puts every title in the chain, which then loops.
    applyFlags(*library, "autoPlayVideos=-1,loopAutoPlayVideos,playTitleSequence");
    const QString looped = library->authorContent();
    // Title 3 is now the last link and wraps to title 1 in its g4 branch.
    EXPECT_TRUE(
        looped.contains("<vob file=\"title2.dvd\" >"
                        "<cell start=\"00:00:00.00\" chapter=\"yes\">"
                        "g3=0;</cell></vob><post>if ( g4 gt 0 ){jump title 1 chapter 1;}"
                        "else{g2=1;call menu entry root;}</post>"));
}

TEST(AuthorContent, pageWithoutTargetsAndTitleWithoutChapters)
{
    auto library = palWideLibrary();
    library->setMenus({page({staticElement(), element()})});
    // A title with no chapters.
    library->setTitles({title({})});

    // No item has a target, so no button is written and the pre's bound is 0; the chapterless
    // title gets an opening and closing vob with no cells between them.
    const QString expected =
        "<dvdauthor>\n"
        "<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; jump titleset 1 menu entry root;</fpc></vmgm>\n"
        "<titleset><menus>\n" +
        V +
        "<pgc><pre>g1=1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt 0 ) "
        "g3=1;g3=g3*1024;button=g3; </pre><vob file=\"menu0.dvd\" />"
        "<post>jump menu 1;</post></pgc>\n"
        "<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) g3=0;"
        "if (g1 == 1) jump menu 1;if (g1 == 0 || g1 > 1) jump menu 1;</pre></pgc>\n"
        "\n</menus><titles>\n" +
        V +
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title0.dvd\" ></vob>"
        "<post>g4=0;g2=1;call menu entry root;</post></pgc>\n"
        "\n</titles></titleset>\n"
        "</dvdauthor>";
    EXPECT_EQ(library->authorContent(), expected);
}

TEST(AuthorContent, buttonsWhoseTargetIsNotOnTheDisc)
{
    // A page and a title resource that the disc does not hold, an element
    // linked to no chapter, and a title resource that is title 1.
    auto R = std::make_shared<FakeResource>();
    // Never passed to setMenus, so a button to it has no menu number.
    auto outsidePage = page({});
    auto outsideTitle = std::make_shared<FakeResource>();
    // Jumps to itself but sits in no chapter's list.
    auto unlinked = element();
    unlinked->setJumpObject(unlinked);
    auto library = palWideLibrary();
    library->setMenus({page({element(outsidePage), element(outsideTitle), unlinked, element(R)})});
    // R is title 1 but has no chapters, so its button jumps to title 1 with no chapter and its vob
    // is self-closed.
    library->setTitles({R});

    // Each target the library cannot place falls back to "g3=0;".
    const QString expected =
        "<dvdauthor>\n"
        "<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; jump titleset 1 menu entry root;</fpc></vmgm>\n"
        "<titleset><menus>\n" +
        V +
        "<pgc><pre>g1=1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt 4 ) "
        "g3=1;g3=g3*1024;button=g3; </pre><vob file=\"menu0.dvd\" />"
        "<button name=\"b00\"> g4=0;g3=0; </button>"
        "<button name=\"b01\"> g4=0;g3=0; </button>"
        "<button name=\"b02\"> g4=0;g3=0; </button>"
        "<button name=\"b03\"> g4=0;jump title 1; </button>"
        "<post>jump menu 1;</post></pgc>\n"
        "<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) g3=0;"
        "if (g1 == 1) jump menu 1;if (g1 == 0 || g1 > 1) jump menu 1;</pre></pgc>\n"
        "\n</menus><titles>\n" +
        V +
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title0.dvd\" />"
        "<post>g4=0;g2=1;call menu entry root;</post></pgc>\n"
        "\n</titles></titleset>\n"
        "</dvdauthor>";
    EXPECT_EQ(library->authorContent(), expected);
}

TEST(AuthorContent, commands)
{
    // The fake disc hands out its objects by name through disc[...].
    Disc disc(4);
    DVDLibrary& library = *disc.library;
    // Each row pairs a named object with the command actionForDVDElement must return; the rows
    // ending in "g3=0;" are those it cannot place.
    const struct {
        const char* target;
        const char* command;
    } rows[] = {
        {"nil", "g3=0;"},
        {"P0", "jump menu 1;"},
        {"S1", "jump menu 4;"},
        {"X", "g3=0;"},
        {"c00", "jump title 1 chapter 1;"},
        {"c01", "jump title 1 chapter 2;"},
        {"c10", "jump title 2 chapter 1;"},
        {"w0", "jump title 5 chapter 1;"},
        {"T3", "jump title 4;"},
        {"R2", "jump title 3;"},
        {"Q", "g3=0;"},
        {"Z", "g3=0;"},
        {"e0a", "g3=0;"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(library.actionForDVDElement(disc[row.target]), row.command) << row.target;
    }
    // A chapter that belongs to no title also falls back.
    EXPECT_EQ(library.actionForDVDElement(chapter(1)), "g3=0;");  // in no title
    // actionForChapterVideo gives "g3=0;" for c10 even though actionForDVDElement of the same
    // object gives its chapter jump.
    EXPECT_EQ(
        library.actionForChapterVideo(std::dynamic_pointer_cast<DVDChapterVideo>(disc["c10"])),
        "g3=0;");
    // A null post target calls the root, and a chapter target gives that chapter's jump.
    EXPECT_EQ(library.actionForTitlePostJump(nullptr), "g2=1;call menu entry root;");
    EXPECT_EQ(library.actionForTitlePostJump(disc["c10"]), "jump title 2 chapter 1;");
    // With noMenu the null case only sets g1 and g2.
    library.setNoMenu(true);
    EXPECT_EQ(library.actionForTitlePostJump(nullptr), "g1=1;g2=1;");
    EXPECT_EQ(library.actionForJumpButton(std::dynamic_pointer_cast<DVDMenuElement>(disc["e0b"])),
              "jump menu 3;");
    EXPECT_EQ(library.actionForMenuPostItem(std::dynamic_pointer_cast<DVDMenuPage>(disc["S0"])),
              "jump menu 4;");
}

// A 16:9 page of more than twelve buttons has the menus authored as 4:3 (one
// button group of 36 places); the titles stay 16:9, and so do the menus of a
// disc whose pages have twelve at most, and every 4:3 disc's.
TEST(AuthorContent, menusOfManyButtonsOnAWideDiscAreAuthoredNarrow)
{
    // Each row holds the disc aspect, the button count of the second page and the expected menu
    // aspect.
    const struct {
        qint64 aspect;
        int buttons;
        const char* menus;
    } rows[] = {
        {1, 12, "16:9"},
        {1, 13, "4:3"},
        {1, 36, "4:3"},
        {0, 13, "4:3"},
    };
    for (const auto& row : rows) {
        // New objects for every row, so nothing carries over between rows.
        auto T0 = title({chapter(1.0)});
        QList<std::shared_ptr<FakeElement>> elements;
        for (int i = 0; i < row.buttons; ++i) {
            elements.append(element(T0));
        }
        auto library = palWideLibrary();
        // Overrides palWideLibrary's aspect; 0 gives a 4:3 disc.
        library->setAspectType(row.aspect);
        // The first page has one button, so the second, larger page decides the menu aspect.
        library->setMenus({page({element(T0)}), page(elements)});
        library->setTitles({T0});
        const QString content = library->authorContent();
        // The titles follow only the disc's aspect.
        const QString titles = row.aspect == 1 ? "16:9" : "4:3";
        // On failure the first 400 characters are printed.
        EXPECT_TRUE(content.contains(
            QString("<menus>\n<video aspect=\"%1\" resolution=\"720x576\" />").arg(row.menus)))
            << row.buttons << " buttons: " << qPrintable(content.left(400));
        EXPECT_TRUE(content.contains(
            QString("<titles>\n<video aspect=\"%1\" resolution=\"720x576\" />").arg(titles)))
            << row.buttons << " buttons";
    }
}

TEST(AuthorContent, cellTimes)
{
    // Times are truncated to hundredths, never rounded: 3725.129 s is 1 h 2 min 5 s with .129 cut
    // to .12, and 59.999 stays 00:00:59.99 instead of rolling over. Negative and NaN give zero,
    // and 1e12 is clamped to 2147483647 ms, which is 596 h 31 min 23.647 s, shown as 596:31:23.64.
    const struct {
        double seconds;
        const char* text;
    } rows[] = {
        {0, "00:00:00.00"},        {2.5, "00:00:02.50"},
        {3725.129, "01:02:05.12"}, {59.999, "00:00:59.99"},
        {0.019, "00:00:00.01"},    {3600, "01:00:00.00"},
        {-3, "00:00:00.00"},       {std::nan(""), "00:00:00.00"},
        {1e12, "596:31:23.64"},  // saturated at the largest 32-bit millisecond count
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DVDAuthorDocument::cellTime(row.seconds), row.text) << row.seconds;
    }
}

}  // namespace
