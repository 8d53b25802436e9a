// Saves what the screen of $DISPLAY shows as a binary PPM file, which the end-to-end test reads
// with nothing but the standard library.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: screen_grab FILE.ppm\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        QTextStream(stderr) << "screen_grab: no screen\n";
        return 1;
    }
    const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888);
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]), "PPM")) {
        QTextStream(stderr) << "screen_grab: could not grab or save the screen\n";
        return 1;
    }
    return 0;
}
