#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <qqmlintegration.h>

class QJSEngine;
class QQmlEngine;

/// The one navigation stack of the window. C++ and QML ask it to push or
/// replace pages and to open dialogs; the root window performs the change.
///
/// A page or dialog opened "for a result" hands its value back through
/// `pop(result)` (or `closeDialog`), which completes the waiting coroutine.
/// Leaving it any other way (back, close, Escape) gives an empty value.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    static Navigator* instance();
    static Navigator* create(QQmlEngine*, QJSEngine*);

    /// Page URLs are relative to the QML module, e.g. "screens/HomeScreen.qml".
    static QUrl pageUrl(const QString& page);

    Q_INVOKABLE void push(const QString& page, const QVariantMap& properties = {});
    /// Replaces the current page; the replaced one leaves the history.
    Q_INVOKABLE void replace(const QString& page, const QVariantMap& properties = {});
    /// Pops the top page, handing `result` to whoever waits for it.
    Q_INVOKABLE void pop(const QVariant& result = {});

    /// Pushes a page and completes with the value it pops with.
    QCoro::Task<QVariant> pushForResult(QString page, QVariantMap properties = {});
    /// Opens a modal dialog over the current page and completes with its value.
    QCoro::Task<QVariant> showDialog(QString dialog, QVariantMap properties = {});

    /// Called by a dialog opened with showDialog when it closes.
    Q_INVOKABLE void closeDialog(int requestId, const QVariant& result = {});
    /// Called by the root window after it removed the top page.
    Q_INVOKABLE void pagePopped(const QVariant& result);
    /// Called by the root window when the stack's depth changes.
    Q_INVOKABLE void setDepth(int depth);

    [[nodiscard]] int depth() const { return _depth; }
    [[nodiscard]] QString currentPage() const { return _currentPage; }

signals:
    void pushRequested(const QUrl& page, const QVariantMap& properties);
    void replaceRequested(const QUrl& page, const QVariantMap& properties);
    void popRequested(const QVariant& result);
    void dialogRequested(const QUrl& dialog, const QVariantMap& properties);
    void depthChanged();
    /// Emitted after every push or replace, with the page's name.
    void navigated(const QString& page);

private:
    Navigator() = default;
    QCoro::Task<QVariant> waitFor(int requestId);
    void complete(int requestId, const QVariant& result);
    void pushPage(const QString& page, const QVariantMap& properties, int requestId);

    int _nextRequestId = 1;
    // One entry per page on the stack: the request waiting for its result, or 0.
    // The first entry stands for the splash screen.
    QList<int> _pageRequests{0};
    int _depth = 0;
    QString _currentPage;
    QHash<int, QObject*> _pending;
};
