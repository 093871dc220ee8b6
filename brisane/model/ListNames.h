#pragma once
// The names the title list shows its pages, titles and clips by, as messages
// name them so that the user finds what they are about: '"Title_2" on "Menu
// Page_0"'. A clip's own name is the same in every title cut from one file
// ("<file>_chapter_0"), so a message names a clip by its title. Any thread;
// the objects are only read.

#include <QString>
#include <memory>

class DVDPageData;
class DVDTitleData;
class MediaData;

class ListNames {
public:
    ListNames() = delete;

    // `"name"`.
    static QString quoted(const QString& name);
    // `"Menu Page_0"`; empty for no page or a page without a name.
    static QString page(const std::shared_ptr<DVDPageData>& page);
    // `"Title_2" on "Menu Page_0"`, or what of it is known; empty for no
    // title or a title without a name.
    static QString title(const std::shared_ptr<DVDTitleData>& title);
    // `Title "Title_2" on "Menu Page_0"` for the one clip of its title;
    // `Clip "<file>_chapter_1" of "Title_2" on "Menu Page_0"` for a clip that
    // shares its title, or a member of a merged clip; `Clip "<name>"` for a
    // clip of no named title.
    static QString clip(const MediaData& clip);
};
