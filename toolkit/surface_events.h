#pragma once

// The events that the picture surface raises. Positions are twips on the surface, measured from
// where it stands at each event; Button and Shift are masks (1 left, 2 right, 4 middle;
// 1 Shift, 2 Ctrl, 4 Alt); key codes are those of the Windows desktop (13 Enter, 37 to 40 the
// arrows Left, Up, Right, Down).
class SurfaceEvents {
  public:
    virtual void Pic_MouseDown(short Button, short Shift, float X, float Y) = 0;
    virtual void Pic_Click() = 0;
    virtual void Pic_DblClick() = 0;
    virtual void pic_KeyDown(short KeyCode, short Shift) = 0;
    virtual void pic_MouseMove(short Button, short Shift, float X, float Y) = 0;

  protected:
    ~SurfaceEvents() = default;
};
