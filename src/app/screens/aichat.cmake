list(APPEND APP_SOURCES
    screens/AiChatConfirmation.cpp screens/AiChatConfirmation.h
    screens/AiChatMessageModel.cpp screens/AiChatMessageModel.h
    screens/AiChatScreenState.cpp screens/AiChatScreenState.h
)
list(APPEND APP_QML
    screens/AiChatScreen.qml
    screens/AiChatAvatar.qml
    screens/AiChatBubble.qml
    screens/AiChatConfirmDialog.qml
    screens/AiChatIcon.qml
    screens/AiChatNoticeCard.qml
    screens/AiChatTypingFooter.qml
    screens/AiChatTypingIndicator.qml
)
