// The arrow keys, the arrow-key setting, opening the menu panel, and dragging the window by
// its hole.
#include <algorithm>

#include "quendal_puzzle.h"
#include "toolkit/key_codes.h"

void Quendal_Puzzle::pic_KeyDown(short KeyCode, short /*Shift*/) {
    puzzle::BoardModel& m = model_;
    m.TargetCol = m.HoleCol;
    m.TargetRow = m.HoleRow;
    switch (KeyCode) {
        case key_codes::kLeft:
            m.TargetCol -= ArrowMode;
            break;
        case key_codes::kRight:
            m.TargetCol += ArrowMode;
            break;
        case key_codes::kUp:
            m.TargetRow -= ArrowMode;
            break;
        case key_codes::kDown:
            m.TargetRow += ArrowMode;
            break;
        case key_codes::kEnter:
            Pic_DblClick();
            break;
        default:
            break;
    }
    constexpr puzzle::CellNumber kFirst = 1;
    constexpr puzzle::CellNumber kLast = puzzle::kBoardSize;
    m.TargetCol = std::clamp(m.TargetCol, kFirst, kLast);
    m.TargetRow = std::clamp(m.TargetRow, kFirst, kLast);
    Pic_Click();
}

void Quendal_Puzzle::Pic_DblClick() {
    Frame1.show();
    Command2.TakeFocus();
}

void Quendal_Puzzle::Command7_Click() {
    ArrowMode = static_cast<short>(ArrowMode * -1);
    Command7.setText(ArrowMode == -1 ? QStringLiteral("Pfeiltasten schieben Stein")
                                     : QStringLiteral("Pfeiltasten schieben Loch"));
    Pic.TakeFocus();
}

void Quendal_Puzzle::pic_MouseMove(short Button, short /*Shift*/, float X, float Y) {
    // Only a press on the hole cell leaves the target on the hole until the release.
    if (model_.TargetRow != model_.HoleRow || model_.TargetCol != model_.HoleCol) {
        return;
    }
    if (Button != 1) {
        return;
    }
    // Moving by the cursor's distance from the pressed point keeps that point under the cursor.
    MoveWindow(Left() + (X - PressX), Top() + (Y - PressY));
}
