#include "app/screens/SplashScreenState.h"

#include "app/main/Navigator.h"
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
    // The session check arrives with the sign-in screen; until then the splash stays.
    return std::nullopt;
}
