// Kelpo_Exchange: copies series between the main database and an exchange file.
#include "exchange/AttachCheck.h"
#include "exchange/ClientForm.h"
#include "controls/GuardedApplication.h"
#include "platform/Messenger.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv)
{
    // The child that opens a file from outside once, with a time limit.
    if (const std::optional<int> checked = exchange::attachCheckIfAsked(argc, argv))
        return *checked;
    kelpo::TerminationSignals::block();
    kelpo::GuardedApplication app(argc, argv);
    kelpo::TerminationSignals termination;
    kelpo::StreamMessenger::installFromEnvironment();
    // Without arguments the program ends at once and writes nothing.
    if (argc < 2)
        return 0;
    return runExchangeProgram(app.arguments().mid(1));
}
