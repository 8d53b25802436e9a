#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "toolkit_colour.h"

class SurfaceEvents;
class TopLevelWindow;

// The picture surface: a widget that keeps everything drawn on it in its own image, so drawing
// survives being covered, works before the window is shown and can be read back. Its paint
// event only shows that image. Coordinates are twips from the surface's top-left corner.
class PictureSurface : public QWidget {
  public:
    PictureSurface(TopLevelWindow& window, SurfaceEvents& events, int widthPixels, int heightPixels,
                   const QFont& font);

    // Fills the surface with its back colour; the print position goes to 0, 0.
    void ClearSurface();
    // Copies the picture's source rectangle into the destination rectangle, pixel for pixel
    // where the sizes agree. Parts of the source outside the picture give the back colour.
    void CopyPictureRect(const QImage& picture, float x, float y, float width, float height,
                         double sourceX, double sourceY, double sourceWidth, double sourceHeight);
    // The colour of the point, or -1 for a point off the surface.
    ToolkitColour ReadPoint(double x, double y) const;
    void SetPoint(double x, double y, ToolkitColour colour);
    // Draws the text with its top-left corner at the print position, in the text colour and
    // font size. With a line end the print position goes to x 0 one line lower, else behind
    // the text.
    void PrintText(const QString& text, bool lineEnd = true);
    // Shows the drawing on the screen now, not when the running handler ends.
    void RefreshSurface();
    void TakeFocus() { setFocus(Qt::OtherFocusReason); }

    double CurrentX = 0;  // print position, twips
    double CurrentY = 0;
    ToolkitColour ForeColor = toolkit_colour::kYellow;
    double FontSize;  // points
    static constexpr ToolkitColour kBackColor = toolkit_colour::kBlack;

    const QImage& Image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The event's position on the surface in twips. Also tells the window where it stands.
    QPointF TwipsAt(const QMouseEvent& event);
    void FillPixels(const QRect& pixels, QRgb colour);
    // Schedules the changed pixels for the screen.
    void Changed(const QRect& pixels);

    TopLevelWindow& window_;
    SurfaceEvents& events_;
    QImage image_;
    QRegion notShown_;  // drawn but not yet painted on the screen
    QFont font_;
    bool releaseEndsDoubleClick_ = false;
};
