/*
 * Tags QActions with a selector string held in a dynamic property, then finds or retitles items by
 * that tag across a menu bar and all its submenus. setupApp puts the application's name into the
 * about, hide and quit items, calls setupUpdate, then setupSupportMenu. setupSupportMenu inserts a
 * Show Log File action right after the support item and wires it to the shared FileLogger. Both
 * searches go down recursively through each action's submenu.
 */
#include "shell/HelperExtention.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "common/widgets/AlertService.h"
#include "shell/core/FileLogger.h"

namespace {

// The one property name that setSelector writes and selector reads; every lookup depends on it.
const char* const selectorProperty = "selector";

// The item found and the menu (or menu bar) holding it.
struct Hit {
    QAction* item = nullptr;
    QWidget* container = nullptr;
};

// A null container gives an empty Hit, so a null menu bar finds nothing. An item's submenu is
// searched before the item's own tag is compared, so a match inside the submenu wins over its
// parent.
Hit findIn(QWidget* container, const QString& selector)
{
    if (!container) {
        return {};
    }
    const QList<QAction*> items = container->actions();
    for (QAction* item : items) {
        if (QMenu* submenu = item->menu()) {
            const Hit inside = findIn(submenu, selector);
            if (inside.item) {
                return inside;
            }
        }
        // An untagged item reads as an empty string, so searching for an empty selector hits the
        // first untagged item.
        if (HelperExtention::selector(item) == selector) {
            return {item, container};
        }
    }
    return {};
}

// Every item with the selector, in any menu of the bar.
void retitle(QWidget* container, const QString& selector, const QString& format,
             const QString& name)
{
    // Unlike findIn, this retitles every match, not only the first. An item that has a submenu is
    // never retitled itself. The container is not checked for null; setupApp guards the bar.
    for (QAction* item : container->actions()) {
        if (QMenu* submenu = item->menu()) {
            retitle(submenu, selector, format, name);
        } else if (HelperExtention::selector(item) == selector) {
            // For example, format "About %1" with name "Disc" gives "About Disc".
            item->setText(format.arg(name));
        }
    }
}

}  // namespace

void HelperExtention::setSelector(QAction* item, const QString& selector)
{
    item->setProperty(selectorProperty, selector);
}

QString HelperExtention::selector(const QAction* item)
{
    return item ? item->property(selectorProperty).toString() : QString();
}

QAction* HelperExtention::findMenuItemBySelector(const QWidget* menu, const QString& selector)
{
    // findIn takes a non-const pointer because its Hit hands back mutable pointers; the search
    // itself only reads.
    return findIn(const_cast<QWidget*>(menu), selector).item;
}

void HelperExtention::setupApp(QMenuBar* mainMenu, const QString& applicationName)
{
    if (mainMenu) {
        retitle(mainMenu, AboutSelector, QStringLiteral("About %1"), applicationName);
        retitle(mainMenu, HideSelector, QStringLiteral("Hide %1"), applicationName);
        retitle(mainMenu, QuitSelector, QStringLiteral("Quit %1"), applicationName);
    }
    // setupSupportMenu runs even with a null bar; findIn then finds nothing and no item is added.
    setupUpdate();
    setupSupportMenu(mainMenu);
}

QAction* HelperExtention::setupSupportMenu(QMenuBar* mainMenu)
{
    const Hit support = findIn(mainMenu, SupportSelector);
    if (!support.item) {
        return nullptr;
    }
    // Parented to the menu holding the support item, so it is destroyed with that menu.
    auto* showLog = new QAction(ShowLogTitle, support.container);
    setSelector(showLog, ShowLogSelector);
    // Where no file manager can show the log, the user is told where it is.
    const QPointer<QMenuBar> bar = mainMenu;
    // The log path is read each time the item is triggered, not when it is set up.
    QObject::connect(showLog, &QAction::triggered, showLog, [bar] {
        const QString path = FileLogger::share().loggerPath();
        // Held as a QPointer so that, if the window closes before the callback runs, the alert
        // gets a null parent instead of a dangling one.
        const QPointer<QWidget> window = bar ? bar->window() : nullptr;
        FileLogger::share().showLoggerFile([window, path] {
            AlertContent alert;
            alert.message = QStringLiteral("The log file cannot be shown in a file manager.");
            alert.informativeText = QStringLiteral("It is at:\n%1").arg(path);
            alert.defaultButton = QStringLiteral("OK");
            AlertService::current()->beginAlertSheet(alert, window.data());
        });
    });
    // Whether logging is allowed is read only once, here.
    showLog->setEnabled(FileLogger::share().isLoggerAllowed());

    const QList<QAction*> items = support.container->actions();
    // The support item is in this container, so next is at least 1. For [Support, B], next is 1
    // and the new item goes before B. For [A, Support], next is 2, which equals the size, so the
    // null 'before' appends it.
    const qsizetype next = items.indexOf(support.item) + 1;
    support.container->insertAction(next < items.size() ? items.at(next) : nullptr, showLog);
    return showLog;
}

QUrl HelperExtention::supportURL()
{
    return QUrl(QStringLiteral("https://www.brisane.org/support"));
}

QUrl HelperExtention::updateURL()
{
    return QUrl(QStringLiteral("https://www.brisane.org/update/brisane"));
}

bool HelperExtention::isOptionKeyDown()
{
    // Asks for the modifier state now, rather than the state of the last input event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}
