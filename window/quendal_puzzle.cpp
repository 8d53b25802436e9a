#include "quendal_puzzle.h"

#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include "assets/embedded_assets.h"
#include "toolkit/twips.h"

// The built-in picture is the program's own pixels, three bytes each: nothing is decoded or
// copied at start, and no more memory is touched than the picture's bytes.
static QImage BuiltInPicture() {
    using namespace embedded_assets;
    return QImage(kPicturePixels, kPictureSide, kPictureSide, kPictureSide * 3,
                  QImage::Format_RGB888);
}

static QIcon BuiltInIcon() {
    using namespace embedded_assets;
    const QImage icon(reinterpret_cast<const uchar*>(kIconPixels), kIconSide, kIconSide,
                      kIconSide * static_cast<int>(sizeof(kIconPixels[0])), QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(icon));
}

namespace {

// Where the system has no "MS Sans Serif", a plain sans-serif face of the same sizes stands in.
QFont SansSerif(double points, bool bold) {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont WindowFont() {
    return SansSerif(9.75, true);
}
QFont ButtonFont() {
    return SansSerif(8.25, false);
}
QFont PanelButtonFont() {
    return SansSerif(8.25, true);
}

constexpr int kClientPixels = 608;  // 9120 twips
constexpr ToolkitColour kWindowBackColor = 8438015;

}  // namespace

Quendal_Puzzle::Quendal_Puzzle()
    : TopLevelWindow(kClientPixels, kClientPixels),
      Pic(*this, *this, twips::ToPixels(9150), twips::ToPixels(9165), WindowFont()),
      Command6(Pic, QStringLiteral("OK"), ButtonFont(), [this] { Command6_Click(); }),
      Command4(Pic, QStringLiteral("info"), ButtonFont(), [this] { Command4_Click(); }),
      Frame1(Pic, ButtonFont(), QStringLiteral("wat'n")),
      Command1(Frame1, QStringLiteral("verwürfeln"), PanelButtonFont(),
               [this] { Command1_Click(); }),
      Command7(Frame1, QStringLiteral("Pfeiltasten schieben Stein"), PanelButtonFont(),
               [this] { Command7_Click(); }),
      Command5(Frame1, QStringLiteral("info"), PanelButtonFont(), [this] { Command5_Click(); }),
      Command3(Frame1, QStringLiteral("Spiel beenden"), PanelButtonFont(),
               [this] { Command3_Click(); }),
      Command2(Frame1, QStringLiteral("OK"), PanelButtonFont(), [this] { Command2_Click(); }),
      puzzlePicture_(BuiltInPicture()) {
    setWindowTitle(QStringLiteral("Quendal-Puzzle"));
    setWindowIcon(BuiltInIcon());
    setFont(WindowFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(toolkit_colour::ToRgb(kWindowBackColor)));
    setPalette(palette);

    // The surface stands 30 twips up and left of the client area, so the board's first tile,
    // 30 twips into the surface, meets the window's corner.
    twips::Place(Pic, -30, -30, 9150, 9165);
    twips::Place(Command6, 7320, 8040, 615, 495);
    twips::Place(Command4, 8280, 6480, 615, 495);
    twips::Place(Frame1, 4200, 4920, 2535, 1095);
    twips::Place(Command1, 0, 0, 1095, 615);
    twips::Place(Command7, 1080, 0, 1455, 615);
    twips::Place(Command5, 0, 600, 735, 495);
    twips::Place(Command3, 720, 600, 1095, 495);
    twips::Place(Command2, 1800, 600, 735, 495);
    Command6.hide();
    Frame1.hide();

    setTabOrder(&Pic, &Command1);
    setTabOrder(&Command1, &Command2);
    setTabOrder(&Command2, &Command3);
    setTabOrder(&Command3, &Command4);
    setTabOrder(&Command4, &Command5);
    setTabOrder(&Command5, &Command6);
    setTabOrder(&Command6, &Command7);
}
