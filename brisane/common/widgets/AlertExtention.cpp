/*
 * Builds QMessageBox alerts whose buttons each carry an answer index in a dynamic property. It
 * shows them as non-blocking sheets and, when one finishes, queues the operation at that answer's
 * index on the main OperationQueue. answerOfButton and buttonOfAnswer map between buttons and
 * answers through that property. keepOnScreen trims a tall informative text before the box is
 * shown.
 */
#include "common/widgets/AlertExtention.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "common/OperationQueue.h"

namespace {

// Dynamic property set on each added button; answerOfButton reads it back, which is how a clicked
// button maps to a position in the actions list.
const char* const kAnswerProperty = "alertAnswer";

QString localized(const char* text)
{
    return QCoreApplication::translate("Alert", text);
}

QMessageBox* makeAlert(const char* message, const char* informative, const char* defaultTitle,
                       const char* alternateTitle, const char* otherTitle)
{
    // An empty source stays an empty QString instead of being translated, so alertWithMessageText
    // leaves that button out.
    const auto text = [](const char* source) { return *source ? localized(source) : QString(); };
    return AlertExtention::alertWithMessageText(text(message), text(defaultTitle),
                                                text(alternateTitle), text(otherTitle),
                                                text(informative));
}

}  // namespace

QMessageBox* AlertExtention::alertWithMessageText(const QString& message,
                                                  const QString& defaultTitle,
                                                  const QString& alternateTitle,
                                                  const QString& otherTitle,
                                                  const QString& informativeText)
{
    auto* alert = new QMessageBox();
    alert->setIcon(QMessageBox::Warning);
    alert->setText(message);
    alert->setInformativeText(informativeText);
    struct Button {
        QString title;
        QMessageBox::ButtonRole role;
        int answer;
    };
    // With no titles at all, the default button is titled with the translated "OK" and becomes the
    // only button.
    const bool untitled =
        defaultTitle.isEmpty() && alternateTitle.isEmpty() && otherTitle.isEmpty();
    const Button buttons[] = {
        {untitled ? localized("OK") : defaultTitle, QMessageBox::AcceptRole, DefaultButton},
        {alternateTitle, QMessageBox::DestructiveRole, AlternateButton},
        {otherTitle, QMessageBox::RejectRole, OtherButton},
    };
    // Buttons are added in answer order, and untitled ones are skipped. In alertWarnBrokenFiles,
    // the "Continue" button carries answer 0 and "Cancel" answer 2.
    for (const Button& button : buttons) {
        if (button.title.isEmpty()) {
            continue;
        }
        QPushButton* added = alert->addButton(button.title, button.role);
        added->setProperty(kAnswerProperty, button.answer);
        if (button.answer == DefaultButton) {
            alert->setDefaultButton(added);
        } else if (button.answer == OtherButton) {
            alert->setEscapeButton(added);
        }
    }
    // Without an escape button the box takes neither Escape nor its close.
    if (!alert->escapeButton() && alert->buttons().size() == 1) {
        alert->setEscapeButton(alert->buttons().first());
    }
    return alert;
}

void AlertExtention::keepOnScreen(QMessageBox* alert)
{
    const QScreen* screen = alert ? alert->screen() : nullptr;
    if (!screen) {
        return;
    }
    // The line height is floored at 1 so the division below cannot divide by zero.
    const int lineHeight = std::max(1, QFontMetrics(alert->font()).lineSpacing());
    // Example: an available height of 1000 with a line spacing of 20 gives 25 lines. Text with 40
    // lines keeps 24 of them plus an ellipsis line. The minimum of 2 always leaves one text line
    // beside the ellipsis.
    const qsizetype fitting = std::max(2, screen->availableGeometry().height() / 2 / lineHeight);
    QStringList lines = alert->informativeText().split(QLatin1Char('\n'));
    if (lines.size() <= fitting) {
        return;
    }
    // Details that already hold text are kept, so the cut lines are not copied into them.
    if (alert->detailedText().isEmpty()) {
        alert->setDetailedText(alert->informativeText());
    }
    lines.resize(fitting - 1);
    lines.append(QStringLiteral("…"));
    alert->setInformativeText(lines.join(QLatin1Char('\n')));
}

QAbstractButton* AlertExtention::buttonOfAnswer(const QMessageBox* alert, int answer)
{
    if (!alert) {
        return nullptr;
    }
    // Returns the first button whose property matches; buttons without the property read as -1.
    for (QAbstractButton* button : alert->buttons()) {
        if (answerOfButton(button) == answer) {
            return button;
        }
    }
    return nullptr;
}

int AlertExtention::returnCodeOfAnswer(int answer)
{
    switch (answer) {
        case DefaultButton:
            return 1;
        case AlternateButton:
            return 0;
        default:
            return -1;
    }
}

QMessageBox* AlertExtention::saveAlert()
{
    return makeAlert(
        QT_TRANSLATE_NOOP("Alert", "Do you want to save the changes you made in the Document?"), "",
        QT_TRANSLATE_NOOP("Alert", "Save"), QT_TRANSLATE_NOOP("Alert", "Don't Save"),
        QT_TRANSLATE_NOOP("Alert", "Cancel"));
}

QMessageBox* AlertExtention::alertWarnBrokenFiles()
{
    return makeAlert(
        QT_TRANSLATE_NOOP("Alert", "The Follow files in your project can not be opened."),
        QT_TRANSLATE_NOOP("Alert", "please make sure the file were not changed."),
        QT_TRANSLATE_NOOP("Alert", "Continue"), "", QT_TRANSLATE_NOOP("Alert", "Cancel"));
}

int AlertExtention::answerOfButton(const QObject* button)
{
    if (!button) {
        return -1;
    }
    bool ok = false;
    // A button without the property, or a null clickedButton when the box closed without a press,
    // fails the conversion and gives -1.
    const int answer = button->property(kAnswerProperty).toInt(&ok);
    return ok ? answer : -1;
}

void AlertExtention::beginSheetModalForWindow(QMessageBox* alert, QWidget* window,
                                              const QList<std::shared_ptr<Operation>>& actions)
{
    if (!alert) {
        return;
    }
    if (window) {
        // The sheet is parented to the top-level window so that it attaches there even when a
        // child widget is passed.
        alert->setParent(window->window(), alert->windowFlags() | Qt::Sheet);
        alert->setWindowModality(Qt::WindowModal);
    } else {
        alert->setWindowModality(Qt::ApplicationModal);
    }
    keepOnScreen(alert);
    // The list is kept until the sheet ends, then let go with the alert.
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, actions] {
        const int answer = answerOfButton(alert->clickedButton());
        // A -1 answer, an index past the list's end or a null entry queues nothing. For saveAlert
        // with two actions, "Cancel" (answer 2) runs nothing.
        if (answer >= 0 && answer < actions.size() && actions.at(answer)) {
            OperationQueue::mainQueue().addOperationWithDependency(actions.at(answer));
        }
        // deleteLater is used because the box is still emitting finished at this point.
        alert->deleteLater();
    });
    // open() returns at once, and the answer arrives through finished.
    alert->open();
}

void AlertExtention::beginSheetWithAction(QMessageBox* alert,
                                          const QList<std::shared_ptr<Operation>>& actions)
{
    // With no active window this passes null, so the alert is shown application-modal.
    beginSheetModalForWindow(alert, QApplication::activeWindow(), actions);
}

void AlertExtention::beginSheet(QMessageBox* alert)
{
    beginSheetWithAction(alert, {});
}
