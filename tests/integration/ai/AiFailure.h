#pragma once

#include "app/services/FriendlyAiException.h"
#include "app/services/HttpClient.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QString>

// Runs `task` to its end and names how it failed, so tables can state the
// expected failure as one string: "none", "friendly: <sentence>", "transport"
// or "error: <what>". (QCoro::waitFor would keep waiting when the task throws.)
template <typename T> QString failureOf(QCoro::Task<T> task) {
    QString outcome;
    QEventLoop loop;
    auto observe = [&]() -> QCoro::Task<> {
        try {
            co_await task;
            outcome = QStringLiteral("none");
        } catch (const FriendlyAiException& e) {
            outcome = QStringLiteral("friendly: ") + e.message();
        } catch (const HttpClient::TransportError&) {
            outcome = QStringLiteral("transport");
        } catch (const std::exception& e) {
            outcome = QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        loop.quit();
    };
    auto observer = observe();
    if (outcome.isNull())
        loop.exec();
    return outcome;
}
