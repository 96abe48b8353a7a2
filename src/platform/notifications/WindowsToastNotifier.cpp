/*
 * Implements LocalNotifier on Windows by handing toasts to the system notifier, which shows them
 * at their moment. Every method creates a ToastNotifier for the app id stored by initialize, so
 * initialize must run first. Each toast is tagged with its id and placed in one fixed group, and
 * that tag and group are what cancel, cancelAll and pending use to find the program's own toasts.
 * WinRT errors are turned into NotifierException, and the whole file compiles only on Windows.
 */
#include "platform/notifications/WindowsToastNotifier.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <shobjidl.h>
#include <windows.h>
#include <winrt/Windows.Data.Xml.Dom.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.UI.Notifications.h>

namespace dom = winrt::Windows::Data::Xml::Dom;
namespace toasts = winrt::Windows::UI::Notifications;

namespace {

// Every toast of the program is in this group; the tag is the notification id.
const wchar_t* const toastGroup = L"velmar";

// QString and hstring both hold UTF-16, so the characters are passed over without conversion; the
// length is given explicitly rather than taken from a terminator.
winrt::hstring toHString(const QString& text) {
    return winrt::hstring(reinterpret_cast<const wchar_t*>(text.utf16()),
                          static_cast<uint32_t>(text.size()));
}

// wchar_t is 16 bits on Windows, so this reads the UTF-16 units back unchanged.
QString fromHString(const winrt::hstring& text) {
    return QString::fromWCharArray(text.c_str(), static_cast<qsizetype>(text.size()));
}

// For example id 42 becomes the tag "42"; pending reads it back with toInt.
winrt::hstring tagOf(int id) {
    return toHString(QString::number(id));
}

// Built from text nodes, so no title or body can add markup to the toast.
dom::XmlDocument toastContent(const QString& title, const QString& body) {
    // Builds toast, then visual, then binding with the ToastGeneric template, then one text
    // element for the title and one for the body; pending relies on this order to read them back.
    dom::XmlDocument document;
    const dom::XmlElement toast = document.CreateElement(L"toast");
    document.AppendChild(toast);
    const dom::XmlElement visual = document.CreateElement(L"visual");
    toast.AppendChild(visual);
    const dom::XmlElement binding = document.CreateElement(L"binding");
    binding.SetAttribute(L"template", L"ToastGeneric");
    visual.AppendChild(binding);
    for (const QString& text : {title, body}) {
        const dom::XmlElement line = document.CreateElement(L"text");
        line.AppendChild(document.CreateTextNode(toHString(text)));
        binding.AppendChild(line);
    }
    return document;
}

// Goes through milliseconds since the Unix epoch, and from_sys shifts that to the epoch and tick
// size of winrt::clock. Precision below a millisecond is lost in both directions.
winrt::Windows::Foundation::DateTime toDateTime(const QDateTime& when) {
    const std::chrono::system_clock::time_point instant{
        std::chrono::milliseconds(when.toMSecsSinceEpoch())};
    return winrt::clock::from_sys(instant);
}

QDateTime fromDateTime(const winrt::Windows::Foundation::DateTime& when) {
    const auto sinceEpoch = winrt::clock::to_sys(when).time_since_epoch();
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

// Marked noreturn so the catch blocks that call it need no statement after it.
[[noreturn]] void rethrow(const winrt::hresult_error& error) {
    throw NotifierException("Windows notifications: " + fromHString(error.message()).toStdString());
}

// A null tag removes every scheduled toast of the group, and a tag removes only the one with that
// id. Toasts of other groups are left alone.
void removeScheduled(const toasts::ToastNotifier& notifier, const winrt::hstring* tag) {
    for (const toasts::ScheduledToastNotification& scheduled :
         notifier.GetScheduledToastNotifications()) {
        if (scheduled.Group() == toastGroup && (!tag || scheduled.Tag() == *tag))
            notifier.RemoveFromSchedule(scheduled);
    }
}

} // namespace

QCoro::Task<> WindowsToastNotifier::initialize(QString appName) {
    // Kept for every later call, since the app id names both the notifier and the history.
    _appId = appName;
    // The identity under which Windows files the program's toasts.
    SetCurrentProcessExplicitAppUserModelID(reinterpret_cast<const wchar_t*>(_appId.utf16()));
    co_return;
}

QCoro::Task<> WindowsToastNotifier::schedule(int id, QString title, QString body, QDateTime when) {
    // An invalid moment is refused before Windows is asked anything.
    if (!when.isValid())
        throw NotifierException("a notification needs a valid moment");
    try {
        const toasts::ToastNotifier notifier =
            toasts::ToastNotificationManager::CreateToastNotifier(toHString(_appId));
        const winrt::hstring tag = tagOf(id);
        // An earlier toast with the same id is removed first, so scheduling an id again replaces
        // it.
        removeScheduled(notifier, &tag);
        const dom::XmlDocument content = toastContent(title, body);
        // Windows refuses to schedule for a moment already past.
        if (when <= Clock::instance().now()) {
            // A moment now or already past is shown at once as an ordinary toast, so it never
            // appears in pending.
            const toasts::ToastNotification toast(content);
            toast.Tag(tag);
            toast.Group(toastGroup);
            notifier.Show(toast);
        } else {
            // A later moment goes to the scheduled list, where Windows shows it even after the
            // program has quit.
            const toasts::ScheduledToastNotification toast(content, toDateTime(when));
            toast.Tag(tag);
            toast.Group(toastGroup);
            notifier.AddToSchedule(toast);
        }
    } catch (const winrt::hresult_error& error) {
        rethrow(error);
    }
    co_return;
}

QCoro::Task<> WindowsToastNotifier::cancel(int id) {
    try {
        const winrt::hstring tag = tagOf(id);
        removeScheduled(toasts::ToastNotificationManager::CreateToastNotifier(toHString(_appId)),
                        &tag);
        // Also removes the toast from the notification centre, in case it has already been shown.
        toasts::ToastNotificationManager::History().Remove(tag, toastGroup, toHString(_appId));
    } catch (const winrt::hresult_error& error) {
        rethrow(error);
    }
    co_return;
}

QCoro::Task<> WindowsToastNotifier::cancelAll() {
    try {
        removeScheduled(toasts::ToastNotificationManager::CreateToastNotifier(toHString(_appId)),
                        nullptr);
        // Clears every shown toast of this app id from the centre, not only those in the group.
        toasts::ToastNotificationManager::History().Clear(toHString(_appId));
    } catch (const winrt::hresult_error& error) {
        rethrow(error);
    }
    co_return;
}

QCoro::Task<QList<ScheduledNotification>> WindowsToastNotifier::pending() {
    QList<ScheduledNotification> list;
    try {
        const toasts::ToastNotifier notifier =
            toasts::ToastNotificationManager::CreateToastNotifier(toHString(_appId));
        for (const toasts::ScheduledToastNotification& scheduled :
             notifier.GetScheduledToastNotifications()) {
            if (scheduled.Group() != toastGroup)
                continue;
            const dom::XmlNodeList texts = scheduled.Content().GetElementsByTagName(L"text");
            ScheduledNotification notification;
            // A tag that is not a number gives id 0.
            notification.id = fromHString(scheduled.Tag()).toInt();
            // Missing text elements leave the title or body empty.
            notification.title =
                texts.Size() > 0 ? fromHString(texts.Item(0).InnerText()) : QString();
            notification.body =
                texts.Size() > 1 ? fromHString(texts.Item(1).InnerText()) : QString();
            notification.when = fromDateTime(scheduled.DeliveryTime());
            list << notification;
        }
    } catch (const winrt::hresult_error& error) {
        rethrow(error);
    }
    // Earliest moment first; stable_sort keeps Windows' order among equal moments.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.when < b.when; });
    co_return list;
}

#endif
