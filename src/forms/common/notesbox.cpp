/*
 * Makes a plain-text box take part in focus order while Ctrl+Tab still types a tab. A filter
 * object, parented to the box, claims Ctrl+Tab at the shortcut-override stage so no shortcut
 * consumes it, then inserts the tab on the key press that follows.
 */
#include "forms/common/notesbox.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

bool IsCtrlTab(const QEvent* Event)
{
    const auto* key = static_cast<const QKeyEvent*>(Event);
    // The keypad flag is masked off, so Ctrl must be the only real modifier; Ctrl+Shift+Tab does
    // not match.
    return key->key() == Qt::Key_Tab &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

class TCtrlTabTyper : public QObject {
public:
    explicit TCtrlTabTyper(QPlainTextEdit* Box) : QObject(Box), Box(Box) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != Box)
            return false;
        if (Event->type() == QEvent::ShortcutOverride && IsCtrlTab(Event)) {
            Event->accept(); // ours, not the MDI area's next-window key
            return true;
        }
        if (Event->type() == QEvent::KeyPress && IsCtrlTab(Event)) {
            // A read-only box still swallows the key, so Ctrl+Tab never moves focus out of it.
            if (!Box->isReadOnly())
                Box->insertPlainText(QStringLiteral("\t"));
            return true;
        }
        return false;
    }

private:
    QPlainTextEdit* Box;
};

} // namespace

void MakeNotesBox(QPlainTextEdit* Box)
{
    Box->setTabChangesFocus(true);
    Box->installEventFilter(new TCtrlTabTyper(Box));
}
