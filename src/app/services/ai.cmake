list(APPEND APP_SOURCES
    services/AiEndpoint.cpp services/AiEndpoint.h
    services/ChatMessage.cpp services/ChatMessage.h
    services/EditAction.h
    services/FriendlyAiException.cpp services/FriendlyAiException.h
    services/GroqPrompts.cpp services/GroqPrompts.h
    services/GroqResponse.h
    services/GroqResponseParser.cpp services/GroqResponseParser.h
    services/GroqService.cpp services/GroqService.h
    services/GroqTaskContext.cpp services/GroqTaskContext.h
    services/HttpClient.cpp services/HttpClient.h
    services/MoveAction.h
    services/SubtaskAction.h
    services/TaskAction.h
    services/WhisperService.cpp services/WhisperService.h
)
