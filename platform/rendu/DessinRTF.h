// Drawing a rich text line by line into a rectangle, for the sheets' comment components that print
// a long comment over several pages: each page draws the lines from where the previous one stopped.
#pragma once

class QPainter;
class QRect;
class QTextDocument;

// Draws the lines of doc from line Premiere (0 is the document's first line) into Zone, in pixels
// at PixelsParPouceEcran, the text measured through MesureTexte(). Returns the index of the first
// line that did not fit, or -1 when the document's last line was drawn (or Premiere lies past it).
// At least one line is drawn each time, cut at the rectangle's edge if it must be, so that a
// rectangle lower than a line cannot hold the printing back for ever.
int DessinerLignesRTF(QPainter& Peintre, const QTextDocument& Doc, int Premiere, const QRect& Zone);
