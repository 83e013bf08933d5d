#pragma once
// The application object with the one guard at the event boundary: no
// exception crosses the event loop. A silent abort (the failed indirect save,
// the refused row commit) ends its action quietly; anything else is shown in
// the error box.
#include <QApplication>

namespace kelpo {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The same guard for code run outside an event (start-up, tests).
template <typename F>
bool runGuarded(F&& f);
void reportUnexpected(const char* what);

} // namespace kelpo

#include "core/DbErrors.h"
#include "platform/Abort.h"
#include "platform/FbError.h"
#include <exception>

template <typename F>
bool kelpo::runGuarded(F&& f)
{
    try {
        f();
        return true;
    } catch (const SilentAbort&) {
    } catch (const fb::Error& e) {
        // A server that cannot be reached is said in words.
        reportUnexpected(databaseErrorText(e).toUtf8().constData());
    } catch (const std::exception& e) {
        reportUnexpected(e.what());
    } catch (...) {
        reportUnexpected("unknown error");
    }
    return false;
}
