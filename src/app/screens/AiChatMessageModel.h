#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <qqmlintegration.h>

/// One message shown in the assistant chat.
struct AiChatMessage {
    /// "user", "assistant", or "system" for a notice about applied changes.
    QString role;
    QString text;
    /// An assistant message that reports a failed request.
    bool isError = false;

    bool operator==(const AiChatMessage&) const = default;
};

/// The messages the assistant chat shows, in order, for its list view.
class AiChatMessageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AiChatScreenState")

public:
    enum Role { RoleRole = Qt::UserRole, TextRole, IsErrorRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<AiChatMessage>& messages() const { return _messages; }
    void append(const AiChatMessage& message);
    /// Replaces every message at once.
    void reset(const QList<AiChatMessage>& messages);

private:
    QList<AiChatMessage> _messages;
};
