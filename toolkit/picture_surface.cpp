#include "picture_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>
#include <utility>

#include "key_codes.h"
#include "surface_events.h"
#include "top_level_window.h"
#include "twips.h"

namespace {

// 96 dots per inch, so that font sizes in points give the sizes that the handlers expect.
constexpr int kDotsPerMeter = 3780;

}  // namespace

PictureSurface::PictureSurface(TopLevelWindow& window, SurfaceEvents& events, int widthPixels,
                               int heightPixels, const QFont& font)
    : QWidget(&window),
      FontSize(font.pointSizeF()),
      window_(window),
      events_(events),
      image_(widthPixels, heightPixels, QImage::Format_RGB32),
      font_(font) {
    image_.setDotsPerMeterX(kDotsPerMeter);
    image_.setDotsPerMeterY(kDotsPerMeter);
    image_.fill(toolkit_colour::ToRgb(kBackColor));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureSurface::ClearSurface() {
    image_.fill(toolkit_colour::ToRgb(kBackColor));
    CurrentX = 0;
    CurrentY = 0;
    Changed(image_.rect());
}

void PictureSurface::FillPixels(const QRect& pixels, QRgb colour) {
    const QRect area = pixels.intersected(image_.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, colour);
    }
}

namespace {

// Copies `count` pixels of one row of a picture onto a row of the surface, without scaling.
void CopyRow(QImage::Format format, const uchar* from, QRgb* to, std::size_t count) {
    if (format == QImage::Format_RGB32) {
        std::memcpy(to, from, count * sizeof(QRgb));
        return;
    }
    // Format_RGB888: red, green and blue bytes (the built-in picture).
    for (std::size_t i = 0; i < count; ++i, from += 3) {
        to[i] = qRgb(from[0], from[1], from[2]);
    }
}

// The picture formats that CopyRow takes: custom pictures are loaded as 32-bit pixels.
bool CopiesByRow(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_RGB888;
}

}  // namespace

void PictureSurface::CopyPictureRect(const QImage& picture, float x, float y, float width,
                                     float height, double sourceX, double sourceY,
                                     double sourceWidth, double sourceHeight) {
    const QRect target(twips::ToPixels(x), twips::ToPixels(y), twips::ToPixels(width),
                       twips::ToPixels(height));
    const QRect source(twips::ToPixels(sourceX), twips::ToPixels(sourceY),
                       twips::ToPixels(sourceWidth), twips::ToPixels(sourceHeight));
    if (target.size() == source.size() && CopiesByRow(picture)) {
        // One to one: the back colour first where the source leaves the picture, then the rows
        // of the part of the source that lies inside it.
        const QRect inside = source.intersected(picture.rect());
        if (inside != source) {
            FillPixels(target, toolkit_colour::ToRgb(kBackColor));
        }
        const QPoint shift = target.topLeft() - source.topLeft();
        const QRect copied = inside.translated(shift).intersected(image_.rect());
        const QPoint from = copied.topLeft() - shift;
        const int bytesPerPixel = picture.depth() / 8;
        for (int row = 0; row < copied.height(); ++row) {
            CopyRow(picture.format(),
                    picture.constScanLine(from.y() + row) + from.x() * bytesPerPixel,
                    reinterpret_cast<QRgb*>(image_.scanLine(copied.top() + row)) + copied.left(),
                    static_cast<std::size_t>(copied.width()));
        }
    } else {
        FillPixels(target, toolkit_colour::ToRgb(kBackColor));
        QPainter painter(&image_);
        painter.drawImage(QRectF(target), picture, QRectF(source));
    }
    Changed(target);
}

ToolkitColour PictureSurface::ReadPoint(double x, double y) const {
    const QPoint pixel(twips::ToPixels(x), twips::ToPixels(y));
    if (!image_.valid(pixel)) {
        return -1;
    }
    return toolkit_colour::FromRgb(image_.pixel(pixel));
}

void PictureSurface::SetPoint(double x, double y, ToolkitColour colour) {
    const QPoint pixel(twips::ToPixels(x), twips::ToPixels(y));
    if (image_.valid(pixel)) {
        image_.setPixel(pixel, toolkit_colour::ToRgb(colour));
        Changed(QRect(pixel, QSize(1, 1)));
    }
}

void PictureSurface::PrintText(const QString& text, bool lineEnd) {
    QFont font = font_;
    font.setPointSizeF(FontSize);
    QPainter painter(&image_);
    painter.setFont(font);
    painter.setPen(QColor(toolkit_colour::ToRgb(ForeColor)));
    const QFontMetrics metrics = painter.fontMetrics();
    const QPoint at(twips::ToPixels(CurrentX), twips::ToPixels(CurrentY));
    const QRect drawn = metrics.boundingRect(QRect(at, QSize(image_.width(), metrics.height())),
                                             Qt::AlignLeft | Qt::AlignTop, text);
    painter.drawText(QRect(at, QSize(image_.width(), metrics.height())),
                     Qt::AlignLeft | Qt::AlignTop, text);
    if (lineEnd) {
        CurrentX = 0;
        CurrentY += twips::FromPixels(metrics.height());
    } else {
        CurrentX += twips::FromPixels(metrics.horizontalAdvance(text));
    }
    Changed(drawn.adjusted(-2, -2, 2, 2));
}

void PictureSurface::Changed(const QRect& pixels) {
    notShown_ += pixels;
    update(pixels);
}

void PictureSurface::RefreshSurface() {
    if (!notShown_.isEmpty()) {
        repaint(notShown_);
    }
}

void PictureSurface::paintEvent(QPaintEvent* event) {
    notShown_ -= event->region();
    // Each rectangle is drawn as the whole image clipped to it: Qt then copies the rows
    // straight into the window's buffer instead of blending them through its thread pool.
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
        painter.setClipRect(rect);
        painter.drawImage(0, 0, image_);
    }
}

QPointF PictureSurface::TwipsAt(const QMouseEvent& event) {
    // The event knows where the cursor stood on the screen and on the surface at the same
    // moment, so it also tells where the window stood, whatever the window manager did to it.
    const QPointF windowOnScreen =
        event.globalPosition() - event.position() - QPointF(mapTo(&window_, QPoint(0, 0)));
    window_.SeenAt(windowOnScreen.toPoint());
    return {twips::FromPixels(event.position().x()), twips::FromPixels(event.position().y())};
}

void PictureSurface::mousePressEvent(QMouseEvent* event) {
    const QPointF at = TwipsAt(*event);
    events_.Pic_MouseDown(key_codes::ButtonMask(event->button()),
                          key_codes::ShiftMask(event->modifiers()), static_cast<float>(at.x()),
                          static_cast<float>(at.y()));
}

void PictureSurface::mouseReleaseEvent(QMouseEvent* event) {
    // One click when the last held button goes up; the release that ends a double-click gives
    // none, since its press gave the double-click.
    if (event->buttons() != Qt::NoButton) {
        return;
    }
    if (std::exchange(releaseEndsDoubleClick_, false)) {
        return;
    }
    events_.Pic_Click();
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent*) {
    releaseEndsDoubleClick_ = true;
    events_.Pic_DblClick();
}

void PictureSurface::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = TwipsAt(*event);
    events_.pic_MouseMove(key_codes::ButtonMask(event->buttons()),
                          key_codes::ShiftMask(event->modifiers()), static_cast<float>(at.x()),
                          static_cast<float>(at.y()));
}

void PictureSurface::keyPressEvent(QKeyEvent* event) {
    events_.pic_KeyDown(key_codes::FromQtKey(event->key()),
                        key_codes::ShiftMask(event->modifiers()));
}
