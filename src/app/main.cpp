#include "shell/AppInfo.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    brassmark::setApplicationIdentity();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Brassmark"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
