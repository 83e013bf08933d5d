#include "controls/GuardedApplication.h"

#include "controls/WidgetMessenger.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"

namespace kelpo {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Boxes are widgets over the window the user works in, also during a
    // focus change.
    static WidgetMessenger widgets;
    Messenger::installDefault(&widgets);
    WidgetMessenger::trackWorkingWindow();
}

void reportUnexpected(const char* what)
{
    Messenger::instance().error(QString::fromUtf8(what));
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    runGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace kelpo
