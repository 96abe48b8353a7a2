#pragma once

#include "app/screens/AiChatConfirmation.h"
#include "app/screens/AiChatMessageModel.h"
#include "app/services/ChatMessage.h"
#include "app/services/GroqTaskContext.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlintegration.h>

class TaskProvider;

/// The assistant chat's state and logic: the conversation shown and the one
/// sent to the model, the task context, sending, the confirmations of the
/// changes the assistant proposes and what confirming them does, the saved
/// conversation and clearing it.
///
/// Tasks are read from and changed through `TaskProvider::instance()`.
/// The object lives exactly as long as its page: a reply or a task change
/// that completes after it is gone touches nothing.
class AiChatScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AiChatMessageModel* messages READ messageModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(QVariantList confirmations READ confirmationsForView NOTIFY confirmationsChanged)

public:
    static inline const QString kMessagesKey = QStringLiteral("ai_chat_messages");
    static inline const QString kHistoryKey = QStringLiteral("ai_chat_history");
    /// How much of the conversation is kept between runs.
    static constexpr qsizetype kSavedMessages = 80;
    static constexpr qsizetype kSavedTurns = 40;

    explicit AiChatScreenState(QObject* parent = nullptr);

    /// Shows the saved conversation, or the greeting when there is none or
    /// it cannot be read. A non-empty `initialMessage` is put in the input
    /// and sent on the next turn of the event loop.
    Q_INVOKABLE void open(const QString& initialMessage = {});
    /// Sends the trimmed input; nothing when it is blank or a request is
    /// already in flight.
    Q_INVOKABLE void send();
    /// "Limpar conversa": forgets the conversation, shown, sent and saved.
    Q_INVOKABLE void clearConversation();
    /// Opens the voice screen and sends what was dictated.
    Q_INVOKABLE void dictate();
    /// Applies the confirmation with `id` and closes it.
    Q_INVOKABLE void confirm(int id);
    /// Closes the confirmation with `id`; nothing changes.
    Q_INVOKABLE void cancel(int id);

    [[nodiscard]] AiChatMessageModel* messageModel() { return &_messages; }
    [[nodiscard]] const QList<AiChatMessage>& messages() const { return _messages.messages(); }
    /// What the next request sends after the assistant's prompt.
    [[nodiscard]] const QList<ChatMessage>& history() const { return _history; }
    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] QString input() const { return _input; }
    void setInput(const QString& input);
    /// Open confirmations, the last opened (the one on top) last.
    [[nodiscard]] const QList<AiChatConfirmation>& confirmations() const { return _confirmations; }
    [[nodiscard]] QVariantList confirmationsForView() const;

signals:
    void loadingChanged();
    void inputChanged();
    void confirmationsChanged();
    /// The list should follow its newest message.
    void scrollToBottomRequested();
    /// A send has ended, with a reply or an error, and the conversation is saved.
    void sendFinished();
    /// A notice about applied changes was added to the conversation.
    void noticeAppended(const QString& text);

private:
    QCoro::Task<> _send(QString text);
    QCoro::Task<> _dictate();
    QCoro::Task<> _create(AiChatConfirmation confirmation);
    QCoro::Task<> _edit(AiChatConfirmation confirmation);
    QCoro::Task<> _addSubtasks(AiChatConfirmation confirmation);
    void _delete(const AiChatConfirmation& confirmation);
    void _move(const AiChatConfirmation& confirmation);

    [[nodiscard]] bool _loadSaved();
    void _save() const;
    void _showGreeting(const QString& text);
    void _appendNotice(const QString& text);
    void _setLoading(bool loading);
    [[nodiscard]] QList<Task> _tasks() const;

    AiChatMessageModel _messages;
    QList<ChatMessage> _history;
    GroqTaskContext _taskSnapshot;
    bool _loading = false;
    QString _input;
    QList<AiChatConfirmation> _confirmations;
    int _nextConfirmationId = 1;
};
