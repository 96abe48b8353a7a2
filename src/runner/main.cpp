#include "app/main/AppEntry.h"

#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);

    // The application gets the command line as UTF-8 text, without the program path.
    QStringList arguments = QGuiApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();

    return AppEntry::run(arguments, [](QQuickWindow* window) {
        // Show the window only once its first frame is drawn, so the user
        // never sees an empty frame: it starts fully transparent.
        window->setOpacity(0);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [window] { window->setOpacity(1); },
            Qt::SingleShotConnection);
        window->setGeometry(10, 10, 1280, 720);
        window->show();
    });
}
