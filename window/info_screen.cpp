// The German instructions printed on the cleared surface, and the "OK" that brings the board
// back.
#include <optional>

#include "quendal_puzzle.h"

namespace {

struct InfoLine {
    double y;                             // twips; every line starts at x 1000
    std::optional<ToolkitColour> colour;  // set before the line, else the one in force
    std::optional<double> fontSize;       // likewise, in points
    const char* text;
};

// In printing order. Lines that set nothing take what the surface holds, so the first showing
// of a run differs from the later ones.
const InfoLine kInfoLines[] = {
    {1900, {}, {}, "Ein Verschieben des Puzzles ist durch Ziehen der Maus"},
    {2200, {}, {}, "bei gehaltener li. Maustaste im schwarzen Feld möglich !"},
    {1000, toolkit_colour::kRed, {}, "Mit einem Click auf einen Stein wird dieser ggf. auch"},
    {1300, {}, {}, "die ganze Zeile oder Spalte verschoben."},
    {2800, toolkit_colour::kGreen, {}, "Ein Doppelklick öffnet ein selbst erklärendes Menue."},
    {3400,
     toolkit_colour::kMagenta,
     {},
     "Die Steuerung ist auch über die Pfeiltasten bzw <RETURN> möglich."},
    {3700, {}, {}, "Die Pfeiltasten verschieben Stein oder Loch, einstellbar."},
    {7900, toolkit_colour::kLightGrey, 8,
     "der letzte Spielstand ist unter '~/Puzzleorder' gespeichert"},
    {8200, {}, {}, "wenn man ein '~/Puzzle.bmp'(600x600 Pixel) anlegt wird es als"},
    {8500, {}, {}, "Puzzlebild beim Programmstart geladen."},
    {8800, {}, {}, "Schwarzel Leerfeld unten rechts mitanlegen!"},
};

}  // namespace

void Quendal_Puzzle::Command4_Click() {
    Command4.hide();
    Command6.show();
    Pic.ClearSurface();
    for (const InfoLine& line : kInfoLines) {
        if (line.colour) {
            Pic.ForeColor = *line.colour;
        }
        if (line.fontSize) {
            Pic.FontSize = *line.fontSize;
        }
        Pic.CurrentX = 1000;
        Pic.CurrentY = line.y;
        Pic.PrintText(QString::fromUtf8(line.text));
    }
    Command6.TakeFocus();
}

void Quendal_Puzzle::Command6_Click() {
    Pic.ClearSurface();
    DrawBoard();
    Command6.hide();
}
