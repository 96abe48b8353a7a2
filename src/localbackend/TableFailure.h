#pragma once

#include "localbackend/Json.h"

#include <QString>

#include <stdexcept>

namespace localbackend {

/// A refusal of the tables service, in its own terms: HTTP status, error
/// code (SQLSTATE or PGRST...), message, details and hint.
class TableFailure : public std::runtime_error {
public:
    TableFailure(int httpStatus, QString errorCode, QString text, Json detailText = nullptr,
                 Json hintText = nullptr)
        : std::runtime_error(text.toStdString())
        , status(httpStatus)
        , code(std::move(errorCode))
        , message(std::move(text))
        , details(std::move(detailText))
        , hint(std::move(hintText)) {}

    int status;
    QString code;
    QString message;
    Json details;
    Json hint;
};

} // namespace localbackend
