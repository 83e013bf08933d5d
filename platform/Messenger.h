#pragma once
// The one seam through which every modal box and question of the system goes.
// The application installs the widget-backed messenger (controls/); tests
// install a ScriptedMessenger so no test ever blocks on a modal window.
#include <QString>
#include <QStringList>
#include <QList>
#include <deque>
#include <optional>

class QDialog;
class QWidget;

namespace kelpo {

enum class MsgIcon { None, Information, Error, Warning, Question };

struct MessageRecord {
    MsgIcon icon = MsgIcon::None;
    QString caption;
    QString text;
    QStringList buttons;
    int answer = -1;
};

class Messenger {
public:
    virtual ~Messenger();
    // General modal box: returns the 0-based index of the chosen button,
    // -1 when the box was closed without a choice.
    virtual int ask(MsgIcon icon, const QString& caption, const QString& text,
                    const QStringList& buttons, QWidget* parent = nullptr) = 0;

    // The program's own box, already filled: the widget messenger shows
    // `dialog` modally over the active window, where it ends with done(n) for
    // its n-th button (1-based) and anything else when closed; the others
    // answer as ask() with the same description. Same result as ask().
    virtual int askWith(QDialog& dialog, MsgIcon icon, const QString& caption, const QString& text,
                        const QStringList& buttons);

    // The standard boxes of the platform.
    void error(const QString& text, const QString& caption = QStringLiteral("Error"));
    void information(const QString& text, const QString& caption = QStringLiteral("Information"));
    void warning(const QString& text, const QString& caption = QStringLiteral("Warning"));
    // Plain message with an OK button (the VCL's ShowMessage).
    void showMessage(const QString& text);

    // One line of text asked in a modal box (the VCL's InputQuery): `value`
    // comes in pre-filled and takes the answer; false when cancelled, and
    // `value` is then unchanged. Without a user (the base) it is cancelled.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value,
                            QWidget* parent = nullptr);

    static Messenger& instance();
    // Takes no ownership; nullptr restores the default.
    static void install(Messenger* m);
    // The default, no ownership taken: the application object makes the
    // widget messenger the default; without one (no user to ask) every box
    // goes to standard error and takes its first button, as StreamMessenger.
    static void installDefault(Messenger* m);
};

// Records every box and answers from a queue (default answer when empty).
// Installs itself for its lifetime.
class ScriptedMessenger : public Messenger {
public:
    ScriptedMessenger();
    ~ScriptedMessenger() override;
    int ask(MsgIcon icon, const QString& caption, const QString& text,
            const QStringList& buttons, QWidget* parent = nullptr) override;

    bool inputQuery(const QString& caption, const QString& prompt, QString& value,
                    QWidget* parent = nullptr) override;

    void queueAnswer(int answer) { answers.push_back(answer); }
    // Answers of the input boxes in turn; an empty queue or nullopt cancels.
    void queueInput(std::optional<QString> text) { inputAnswers.push_back(std::move(text)); }
    std::deque<std::optional<QString>> inputAnswers;
    // Every input box asked: caption, prompt as text, pre-filled value as buttons[0].
    QList<MessageRecord> inputsAsked;
    int defaultAnswer = 0;
    std::deque<int> answers;
    QList<MessageRecord> shown;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); answers.clear(); inputAnswers.clear(); inputsAsked.clear(); }

private:
    Messenger* previous_ = nullptr;
};

} // namespace kelpo

namespace kelpo {

// Writes every box to standard error and takes its first button; installed
// by the programs when KELPO_MESSAGES=stderr (unattended runs and tests of
// whole processes).
class StreamMessenger : public Messenger {
public:
    int ask(MsgIcon icon, const QString& caption, const QString& text,
            const QStringList& buttons, QWidget* parent = nullptr) override;
    // Installs a process-wide StreamMessenger when the environment asks for it.
    static void installFromEnvironment();
};

} // namespace kelpo
