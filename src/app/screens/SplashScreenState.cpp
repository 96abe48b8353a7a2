#include "app/screens/SplashScreenState.h"

#include "app/main/Navigator.h"
#include "app/services/AuthService.h"
#include "platform/Clock.h"

#include <QCoroTask>
#include <QPointer>

namespace {

QCoro::Task<> waitThenRoute(QPointer<SplashScreenState> self) {
    co_await Clock::instance().wait(std::chrono::milliseconds(SplashScreenState::pauseMs));
    // The window may have closed or the splash been replaced meanwhile.
    if (!self)
        co_return;
    const auto next = SplashScreenState::nextScreen();
    if (!next)
        co_return;
    emit self->leaving(*next);
    Navigator::instance()->replace(*next);
}

} // namespace

SplashScreenState::SplashScreenState(QObject* parent)
    : QObject(parent) {}

void SplashScreenState::animationFinished() {
    waitThenRoute(this);
}

std::optional<QString> SplashScreenState::nextScreen() {
    // A restored session goes straight to the tasks; otherwise, sign in.
    return AuthService::isLoggedIn() ? QStringLiteral("screens/HomeScreen.qml")
                                     : QStringLiteral("screens/AuthScreen.qml");
}
