/*
 * Sends each box to one current messenger and hands back the index of the chosen button. The
 * convenience calls all end in ask(), which the messengers here answer from a queue, or by
 * printing the box and taking its first button. instance() works out the current messenger anew at
 * each call from two shared pointers. These own nothing, so a messenger must stay alive for as
 * long as it is installed.
 */
#include "platform/Messenger.h"

namespace kelpo {

namespace {
Messenger* g_installed = nullptr;
Messenger* g_default = nullptr;
} // namespace

Messenger::~Messenger() = default;

void Messenger::error(const QString& text, const QString& caption)
{
    ask(MsgIcon::Error, caption, text, {QStringLiteral("OK")});
}

void Messenger::information(const QString& text, const QString& caption)
{
    ask(MsgIcon::Information, caption, text, {QStringLiteral("OK")});
}

void Messenger::warning(const QString& text, const QString& caption)
{
    ask(MsgIcon::Warning, caption, text, {QStringLiteral("OK")});
}

void Messenger::showMessage(const QString& text)
{
    ask(MsgIcon::None, QString(), text, {QStringLiteral("OK")});
}

bool Messenger::inputQuery(const QString&, const QString&, QString&, QWidget*)
{
    return false;
}

int Messenger::askWith(QDialog&, MsgIcon icon, const QString& caption, const QString& text,
                       const QStringList& buttons)
{
    return ask(icon, caption, text, buttons);
}

// An installed messenger wins over the default, and the stream one answers when neither is set.
// install(nullptr) therefore uncovers the default again.
Messenger& Messenger::instance()
{
    static StreamMessenger withoutUser;
    if (g_installed)
        return *g_installed;
    return g_default ? *g_default : withoutUser;
}

void Messenger::install(Messenger* m)
{
    g_installed = m;
}

void Messenger::installDefault(Messenger* m)
{
    g_default = m;
}

// The initialiser reads g_installed before the body replaces it, so the destructor can put it
// back. Nested scripted messengers must end in reverse order, or a pointer to a destroyed one is
// installed again.
ScriptedMessenger::ScriptedMessenger()
    : previous_(g_installed)
{
    install(this);
}

ScriptedMessenger::~ScriptedMessenger()
{
    install(previous_);
}

int ScriptedMessenger::ask(MsgIcon icon, const QString& caption, const QString& text,
                           const QStringList& buttons, QWidget*)
{
    int a = defaultAnswer;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    shown.append(MessageRecord{icon, caption, text, buttons, a});
    return a;
}

bool ScriptedMessenger::inputQuery(const QString& caption, const QString& prompt, QString& value,
                                   QWidget*)
{
    // Recorded before an answer is looked for, so cancelled boxes are listed too and value is
    // still the pre-filled text.
    inputsAsked.append(MessageRecord{MsgIcon::None, caption, prompt, {value}, -1});
    if (inputAnswers.empty())
        return false;
    const std::optional<QString> a = inputAnswers.front();
    inputAnswers.pop_front();
    if (!a)
        return false;
    value = *a;
    return true;
}

} // namespace kelpo

#include <cstdio>

namespace kelpo {

int StreamMessenger::ask(MsgIcon, const QString& caption, const QString& text, const QStringList&, QWidget*)
{
    std::fprintf(stderr, "[%s] %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    std::fflush(stderr);
    return 0;
}

void StreamMessenger::installFromEnvironment()
{
    if (qEnvironmentVariable("KELPO_MESSAGES") == QLatin1String("stderr")) {
        // Static because install() keeps only the pointer.
        static StreamMessenger m;
        install(&m);
    }
}

} // namespace kelpo
