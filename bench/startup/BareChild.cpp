// The yardstick: a bare Qt window holding an empty table widget, ended after its first paint.

#include "FirstPaint.h"

#include <QApplication>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setGeometry(238, 179, 602, 428);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QTableWidget(&window));
    new FirstPaint(&window, [] { QCoreApplication::quit(); });
    window.show();
    return QApplication::exec();
}
