list(APPEND APP_SOURCES
    models/TaskStatus.h
    models/IsoDateTime.cpp models/IsoDateTime.h
    models/RowFormatError.cpp models/RowFormatError.h
    models/RowReader.cpp models/RowReader.h
    models/Subtask.cpp models/Subtask.h
    models/Task.cpp models/Task.h
)
