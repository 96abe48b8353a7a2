/*
 * Keeps the chat messages in a list and exposes them to views through three named roles, with the
 * text also served as the display role. Rows are added one at a time at the end, or all are
 * replaced at once.
 */
#include "app/screens/AiChatMessageModel.h"

int AiChatMessageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_messages.size());
}

QVariant AiChatMessageModel::data(const QModelIndex& index, int role) const {
    // Rejects out-of-range rows and child indexes, so the at() below only ever sees a valid row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AiChatMessage& message = _messages.at(index.row());
    switch (role) {
    case RoleRole:
        return message.role;
    case TextRole:
    case Qt::DisplayRole:
        return message.text;
    case IsErrorRole:
        return message.isError;
    default:
        return {};
    }
}

QHash<int, QByteArray> AiChatMessageModel::roleNames() const {
    return {{RoleRole, "role"}, {TextRole, "text"}, {IsErrorRole, "isError"}};
}

void AiChatMessageModel::append(const AiChatMessage& message) {
    const int row = static_cast<int>(_messages.size());
    beginInsertRows({}, row, row);
    _messages.append(message);
    endInsertRows();
}

void AiChatMessageModel::reset(const QList<AiChatMessage>& messages) {
    beginResetModel();
    _messages = messages;
    endResetModel();
}
