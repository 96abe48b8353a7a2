#include "app/providers/SelectionProvider.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

SelectionProvider* gInstance = nullptr;

} // namespace

SelectionProvider::SelectionProvider(QObject* parent)
    : QObject(parent) {
    if (!gInstance)
        gInstance = this;
}

SelectionProvider::~SelectionProvider() {
    if (gInstance == this)
        gInstance = nullptr;
}

SelectionProvider* SelectionProvider::instance() {
    return gInstance;
}

SelectionProvider* SelectionProvider::create(QQmlEngine*, QJSEngine*) {
    // The entry point makes the one selection; a window without one (a
    // test's) gets it when a screen first asks, for the rest of the run.
    if (!gInstance)
        new SelectionProvider(QCoreApplication::instance());
    QQmlEngine::setObjectOwnership(gInstance, QQmlEngine::CppOwnership);
    return gInstance;
}

void SelectionProvider::add(const QString& taskId) {
    if (!taskId.isEmpty() && !_ids.contains(taskId))
        _ids.append(taskId);
}

void SelectionProvider::startSelection(const QString& taskId) {
    // Selection mode never runs with nothing selected.
    if (taskId.isEmpty())
        return;
    add(taskId);
    _selecting = true;
    emit changed();
}

void SelectionProvider::toggle(const QString& taskId) {
    if (_ids.removeOne(taskId)) {
        if (_ids.isEmpty())
            _selecting = false;
    } else {
        add(taskId);
    }
    emit changed();
}

void SelectionProvider::selectAll(const QStringList& taskIds) {
    for (const QString& id : taskIds)
        add(id);
    _selecting = !_ids.isEmpty();
    emit changed();
}

void SelectionProvider::clear() {
    _ids.clear();
    _selecting = false;
    emit changed();
}

bool SelectionProvider::isSelected(const QString& taskId) const {
    return _ids.contains(taskId);
}
