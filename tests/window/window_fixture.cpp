#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include "puzzle/saved_game.h"

void WindowTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    previousHome_ = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
}

void WindowTest::TearDown() {
    window.reset();
    qputenv("HOME", previousHome_);
}

Quendal_Puzzle& WindowTest::Start() {
    window = std::make_unique<Quendal_Puzzle>();
    window->Form_Load();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
}

QString WindowTest::HomePath(const QString& name) const {
    return home.filePath(name);
}

void WindowTest::WriteHomeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(HomePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray WindowTest::ReadHomeFile(const QString& name) const {
    QFile file(HomePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPoint WindowTest::CellCentre(int column, int row) {
    return {2 + 122 * (column - 1) + 60, 2 + 122 * (row - 1) + 60};
}

QRgb WindowTest::SurfacePixel(QPoint pixel) const {
    return window->Pic.Image().pixel(pixel);
}

bool WindowTest::CellShowsHome(int column, int row, int homeColumn, int homeRow) const {
    const QImage& surface = window->Pic.Image();
    const QImage& picture = window->PuzzlePicture();
    const QPoint tile(2 + 122 * (column - 1), 2 + 122 * (row - 1));
    const QPoint source(120 * (homeColumn - 1), 120 * (homeRow - 1));
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (surface.pixel(tile + QPoint(x, y)) != picture.pixel(source + QPoint(x, y))) {
                return false;
            }
        }
    }
    return true;
}

void WindowTest::Press(QPoint pixel, Qt::MouseButton button) {
    QTest::mousePress(&window->Pic, button, Qt::NoModifier, pixel);
}

void WindowTest::Release(QPoint pixel, Qt::MouseButton button) {
    QTest::mouseRelease(&window->Pic, button, Qt::NoModifier, pixel);
}

void WindowTest::Click(QPoint pixel, Qt::MouseButton button) {
    Press(pixel, button);
    Release(pixel, button);
}

void WindowTest::DoubleClick(QPoint pixel) {
    Press(pixel);
    Release(pixel);
    QTest::mouseDClick(&window->Pic, Qt::LeftButton, Qt::NoModifier, pixel);
    Release(pixel);
}

void WindowTest::MoveHeld(QPoint pixel, Qt::MouseButtons held) {
    // QTest::mouseMove cannot say which buttons are held, so the event is sent as the window
    // system would deliver it.
    const QPointF global = window->Pic.mapToGlobal(QPointF(pixel));
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), global, Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(&window->Pic, &move);
}

void WindowTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

std::string WindowTest::BoardText() const {
    return puzzle::FormatSavedGame(window->Model().Board, -1).substr(0, 100);
}
