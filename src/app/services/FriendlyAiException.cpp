/*
 * The UTF-8 copy gives what() a pointer that stays valid.
 */
#include "app/services/FriendlyAiException.h"

FriendlyAiException::FriendlyAiException(QString message)
    : _message(std::move(message))
    , _utf8(_message.toStdString()) {}
