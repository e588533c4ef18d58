// The baseline of the start-up benchmark (bench/startup.sh): a bare Qt Widgets window of the main
// window's default size, shown and left running.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
