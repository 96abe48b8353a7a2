list(APPEND APP_SOURCES
    widgets/DatePickerState.cpp widgets/DatePickerState.h
    widgets/Pickers.cpp widgets/Pickers.h
)
list(APPEND APP_QML
    widgets/BottomSheet.qml
    widgets/Chevron.qml
    widgets/DatePicker.qml
    widgets/DialogButton.qml
    widgets/Scrim.qml
    widgets/SnackBar.qml
    widgets/TimePicker.qml
)
