/*
 * Runs the single application object, which owns top-level objects and watches events through a
 * filter on the Qt application. Mouse and status-tip events end in SetHint, which calls the OnHint
 * handler when the text changes. Owned objects are held by QPointer, so one that is deleted
 * elsewhere turns null in the list instead of dangling.
 */
#include "Application.h"

#include "Hint.h"
#include "QtText.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>

#include <algorithm>

namespace {

TApplication* instance = nullptr;

// Runs at the start of QApplication's destructor, while widgets can still be destroyed.
void destroyInstance() {
    delete instance;
}

} // namespace

TApplication& Application() {
    if (!instance) {
        Q_ASSERT(QCoreApplication::instance());
        instance = new TApplication;
        // Registered after QApplication exists, so the object ends with it.
        qAddPostRoutine(destroyInstance);
    }
    return *instance;
}

TApplication::TApplication() {
    // A filter on the application object sees events before the objects they are meant for.
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TApplication::~TApplication() {
    // Owned objects go while instance is still set, so their destructors still reach this object
    // through Application().
    DestroyComponents();
    if (instance == this)
        instance = nullptr;
}

// Null and objects already in the list are ignored, so handing over the same object twice is
// harmless.
void TApplication::InsertComponent(QObject* component) {
    if (!component)
        return;
    auto same = [component](const QPointer<QObject>& p) { return p.data() == component; };
    if (std::none_of(components_.begin(), components_.end(), same))
        components_.emplace_back(component);
}

std::vector<QObject*> TApplication::Components() const {
    std::vector<QObject*> alive;
    for (const auto& p : components_)
        if (p)
            alive.push_back(p.data());
    return alive;
}

void TApplication::DestroyComponents() {
    while (!components_.empty()) {
        QPointer<QObject> last = components_.back();
        // Removed before the delete, so a destructor that looks at the list no longer finds its
        // entry. The loop tests the list anew each time and thus also destroys what was added
        // meanwhile.
        components_.pop_back();
        delete last.data();
    }
}

// The first form still alive in order of insertion; when it is destroyed, the next one takes its
// place.
TForm* TApplication::MainForm() const {
    for (const auto& p : components_)
        if (auto* form = qobject_cast<TForm*>(p.data()))
            return form;
    return nullptr;
}

int TApplication::Run() {
    if (auto* form = MainForm())
        form->show();
    return QCoreApplication::exec();
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::SetHint(const std::string& hint) {
    if (hint == hint_)
        return;
    // Stored before the handler runs, so the handler reads the new text from Hint(), and setting
    // the same text again from there ends at once.
    hint_ = hint;
    if (onHint_)
        onHint_(this);
}

bool TApplication::HelpCommand(int command, long data) {
    if (!helpHandler_)
        return false;
    return helpHandler_(THelpRequest{helpFile_, command, data, {}});
}

bool TApplication::HelpJump(const std::string& jumpId) {
    if (!helpHandler_)
        return false;
    return helpHandler_(THelpRequest{helpFile_, HELP_COMMAND, 0, jumpId});
}

// A tip needs both the application's switch and that of the form around the widget. Widgets in
// other windows depend on the application's switch alone.
bool TApplication::tipAllowed(QObject* watched) const {
    if (!showHint_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return true;
    auto* form = qobject_cast<TForm*>(widget->window());
    return !form || form->ShowHint();
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        if (!tipAllowed(watched))
            return true; // swallowed: no tool tip
        break;
    case QEvent::Enter:
        if (auto* widget = qobject_cast<QWidget*>(watched))
            SetHint(EffectiveHint(widget));
        break;
    case QEvent::Leave:
        // Moving from a child back to its parent brings the parent no new Enter event, so its hint
        // is restored here. Leaving a window clears the hint.
        if (auto* widget = qobject_cast<QWidget*>(watched))
            SetHint(widget->isWindow() ? std::string() : EffectiveHint(widget->parentWidget()));
        break;
    case QEvent::StatusTip:
        // Menu items report their hint this way while the mouse is over them.
        if (qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched))
            SetHint(TextOfQt(static_cast<QStatusTipEvent*>(event)->tip()));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
