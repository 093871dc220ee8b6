#pragma once
// The two manuals of the Help menu ("Brisane Help.pdf" and "Orvella
// Help.pdf"), opened from a copy in the user's own help folder: a document
// is copied from the program's resources unless a copy at least as new is
// there, then opened with the default application (tests record the opening
// instead). Where no program here opens it, the user is told where the copy
// is. Main thread.

#include <QString>
#include <QUrl>
#include <functional>

class HelpDocuments {
public:
    HelpDocuments() = delete;

    // What an opening came to: the copy, and what to tell the user when it
    // was not shown.
    struct Opened {
        QString copy;  // empty when there is no copy
        // For an alert, when there is no copy or no program opened it;
        // empty when it was opened.
        QString message;
        QString reason;
    };

    // The user's own folder of the copies (in the user's cache).
    static QString helpDocumentFolder();
    // Copies `fileName` when needed and opens the copy.
    static Opened openHelpDocument(const QString& fileName);
    // Opens a document or a page with the desktop's default application
    // (tests record it), answering whether one took it; null restores the
    // desktop's (QDesktopServices::openUrl).
    using DocumentOpener = std::function<bool(const QUrl& url)>;
    static void setDocumentOpener(DocumentOpener opener);
    // Hands `url` to the opener; answers whether a program took it.
    static bool openUrl(const QUrl& url);
};
