// The least that any Qt Widgets program must do to show what the game shows at start: a frameless
// tool window of 608 x 608 pixels in the middle of the screen, a child widget that blits a
// 610 x 611 image of 25 coloured tiles with 2-pixel gaps, one visible and one hidden push button.
// The start-up benchmark measures the game against this program; it is a yardstick, so it does
// nothing that a real program could leave out.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kWindow = 608;
constexpr int kTile = 120;
constexpr int kPitch = 122;
constexpr int kGrid = 5;

QImage Tiles() {
    QImage image(610, 611, QImage::Format_RGB32);
    image.fill(0);
    for (int row = 0; row < kGrid; ++row) {
        for (int column = 0; column < kGrid; ++column) {
            const QRgb colour = qRgb(40 + 50 * column, 40 + 50 * row, 200 - 40 * column);
            for (int y = 0; y < kTile; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(2 + kPitch * row + y));
                std::fill_n(line + 2 + kPitch * column, kTile, colour);
            }
        }
    }
    return image;
}

class Surface : public QWidget {
  public:
    explicit Surface(QWidget* parent) : QWidget(parent), image_(Tiles()) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    // Qt clips the painter to the region that needs paint and copies those rows of the image.
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

  private:
    QImage image_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    window.setFixedSize(kWindow, kWindow);
    Surface surface(&window);
    surface.setGeometry(-2, -2, 610, 611);
    QPushButton shown(QStringLiteral("info"), &surface);
    shown.setGeometry(536, 536, 41, 33);
    QPushButton hidden(QStringLiteral("OK"), &surface);
    hidden.hide();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.x() + (screen.width() - kWindow) / 2,
                screen.y() + (screen.height() - kWindow) / 2);
    window.show();
    return app.exec();
}
